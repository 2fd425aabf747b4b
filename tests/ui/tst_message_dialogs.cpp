// The message boxes as QMessageBox shows them: caption, icon, text and buttons of each kind,
// and the button the user pressed.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "support/UiTest.h"
#include "ui/MessageDialogs.h"

using namespace orbitrove;
using ports::DialogButtons;
using ports::DialogKind;
using ports::DialogResult;

// Shows real message boxes and checks both directions: what the user sees, and what the caller
// gets back. dialogs.show() blocks until the box is closed, so a BoxAnswer has to be created
// before the call; its timer fires inside the box's own event loop, copies the box's properties
// and presses a button. The test then compares those copies, since the box may be gone by then.
// The metatype declarations let the enums serve as test data columns and have to stand outside any
// namespace.
Q_DECLARE_METATYPE(DialogKind)
Q_DECLARE_METATYPE(QMessageBox::Icon)

namespace tst_message_dialogs {

namespace {

// Plays the user: waits for the box to be up, notes what it shows, presses a button.
class BoxAnswer : public QObject {
public:
    // Polls every 5 ms, because the box does not exist yet when this object is built.
    explicit BoxAnswer(QMessageBox::StandardButton press) : press_(press) {
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start(5);
    }
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::StandardButtons buttons;
    bool answered = false;

private:
    // Does nothing until a visible message box is the active modal widget. The properties are
    // copied before the click, because the click ends the box.
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (answered || !box || !box->isVisible())
            return;
        answered = true;
        timer_.stop();
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        format = box->textFormat();
        buttons = box->standardButtons();
        box->button(press_)->click();
    }
    QMessageBox::StandardButton press_;
    QTimer timer_;
};

}  // namespace

class TestMessageDialogs : public QObject {
    Q_OBJECT
private slots:
    void eachKind_data();
    void eachKind();
    void cancelIsReported();
};

void TestMessageDialogs::eachKind_data() {
    QTest::addColumn<DialogKind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::newRow("warning") << DialogKind::Warning << "Warning" << QMessageBox::Warning;
    QTest::newRow("error") << DialogKind::Error << "Error" << QMessageBox::Critical;
    QTest::newRow("information") << DialogKind::Information << "Information" << QMessageBox::Information;
    QTest::newRow("confirm") << DialogKind::Confirm << "Confirm" << QMessageBox::Question;
    QTest::newRow("plain") << DialogKind::Plain << "Orbitrove" << QMessageBox::NoIcon;
    QTest::newRow("application error") << DialogKind::AppError << "Orbitrove" << QMessageBox::Critical;
}

// No buttons are passed, so the default applies, which has to be OK alone.
void TestMessageDialogs::eachKind() {
    QFETCH(DialogKind, kind);
    QFETCH(QString, caption);
    QFETCH(QMessageBox::Icon, icon);
    ui::MessageDialogs messageDialogs;
    ports::Dialogs& dialogs = messageDialogs;
    BoxAnswer answer(QMessageBox::Ok);
    // A path with markup in it is shown as it is.
    const DialogResult result = dialogs.show(kind, "<b>first</b> line \r\nsecond line");
    QVERIFY(answer.answered);
    QCOMPARE(result, DialogResult::Ok);
    QCOMPARE(answer.title, caption);
    QCOMPARE(answer.icon, icon);
    // Only the "\r" is gone; the blank before it and the markup stay. Plain text format keeps
    // "<b>" from being read as bold.
    QCOMPARE(answer.text, QString("<b>first</b> line \nsecond line"));
    QCOMPARE(answer.format, Qt::PlainText);
    QCOMPARE(answer.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// Both buttons must be offered, and pressing Cancel must come back as Cancel and not as Ok.
void TestMessageDialogs::cancelIsReported() {
    ui::MessageDialogs messageDialogs;
    ports::Dialogs& dialogs = messageDialogs;
    BoxAnswer answer(QMessageBox::Cancel);
    const DialogResult result = dialogs.show(DialogKind::Confirm, "FLOPPY COPY", DialogButtons::OkCancel);
    QVERIFY(answer.answered);
    QCOMPARE(answer.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(result, DialogResult::Cancel);
}

ORBITROVE_UI_TEST(TestMessageDialogs)

}  // namespace tst_message_dialogs
#include "tst_message_dialogs.moc"
