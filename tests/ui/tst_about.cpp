// The about box and the further-info window on the real main window.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <functional>

#include "RecordingDialogs.h"
#include "TempStore.h"
#include "ui/AboutBox.h"
#include "ui/FormAbout2.h"
#include "ui/MainForm.h"

using namespace orbitrove;

namespace {

// Plays the user's part in nested modal windows: each step waits for the named modal window to be
// active, then acts on it.
class ModalScript : public QObject {
public:
    struct Step {
        QString objectName;
        std::function<void(QWidget*)> action;
    };
    explicit ModalScript(std::deque<Step> steps) : steps_(std::move(steps)) {
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start(5);
    }
    bool finished() const { return steps_.empty(); }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (steps_.empty() || !modal || modal->objectName() != steps_.front().objectName || !modal->isVisible())
            return;
        auto action = std::move(steps_.front().action);
        steps_.pop_front();
        // Act outside the timer's own slot: an action that opens a nested modal window would
        // otherwise keep this timer from firing again.
        QMetaObject::invokeMethod(this, [action, modal] { action(modal); }, Qt::QueuedConnection);
    }
    std::deque<Step> steps_;
    QTimer timer_;
};

struct Applet {
    testing::TempStore store;
    testing::RecordingDialogs dialogs;
    ui::TMainForm form{dialogs};
    ui::TFormAbout2 further{&form};
    Applet() {
        form.setFurtherInfoWindow(&further);
        form.show();
    }
};

}  // namespace

class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void aboutBoxShowsItsSettings() {
        Applet applet;
        QString caption, name, version, notice, info;
        ModalScript script({{"LMDAboutDlg1", [&](QWidget* box) {
                                 caption = box->windowTitle();
                                 name = box->findChild<QLabel*>("AboutName")->text();
                                 version = box->findChild<QLabel*>("AboutVersion")->text();
                                 notice = box->findChild<QLabel*>("AboutNotice")->text();
                                 info = box->findChild<QLabel*>("AboutSystemInfo")->text();
                                 QTest::keyClick(box, Qt::Key_Escape);
                             }}});
        const auto boxesBefore = applet.dialogs.shown.size();
        applet.form.Aboutthisapplet1->trigger();
        QVERIFY(script.finished());
        QCOMPARE(applet.dialogs.shown.size(), boxesBefore);  // no error from the about box
        QCOMPARE(caption, QString("Info Orbitrove..."));
        QCOMPARE(name, QString("Orbitrove"));
        QCOMPARE(version, QString("1.2"));
        QVERIFY(notice.contains("SkyMap Pro is a registered trademark of SkyMap Software"));
        QVERIFY(info.contains("Available memory"));
        QVERIFY(info.contains("Processor"));
    }

    void escapeAndEnterCloseTheBox_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void escapeAndEnterCloseTheBox() {
        QFETCH(int, key);
        Applet applet;
        ModalScript script({{"LMDAboutDlg1", [&](QWidget* box) { QTest::keyClick(box, Qt::Key(key)); }}});
        applet.form.Aboutthisapplet1->trigger();  // returns only once the box has closed
        QVERIFY(script.finished());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void furtherInfoIsTheSameWindowAndReturnsToTheBox() {
        Applet applet;
        QList<QWidget*> furtherWindows;
        auto openFurther = [](QWidget* box) { box->findChild<QPushButton*>("AboutFurtherInfo")->click(); };
        auto closeFurther = [&](QWidget* window) {
            furtherWindows << window;
            window->findChild<QPushButton*>("Button1")->click();
        };
        ModalScript script({
            {"LMDAboutDlg1", openFurther},
            {"FormAbout2", closeFurther},
            {"LMDAboutDlg1", openFurther},  // closing the further-info window returned to the box
            {"FormAbout2", closeFurther},
            {"LMDAboutDlg1", [](QWidget* box) { box->findChild<QPushButton*>("AboutOK")->click(); }},
        });
        applet.form.Aboutthisapplet1->trigger();
        QVERIFY(script.finished());
        QCOMPARE(furtherWindows.size(), 2);
        QCOMPARE(furtherWindows[0], static_cast<QWidget*>(&applet.further));
        QCOMPARE(furtherWindows[1], static_cast<QWidget*>(&applet.further));
        QVERIFY(applet.further.isHidden());
    }

    void linkThatCannotBeOpenedIsDisabled() {
        Applet applet;
        QList<QUrl> opened;
        applet.further.setOpener([&](const QUrl& url) {
            opened << url;
            return url.scheme() != "mailto";  // no mail program here
        });
        applet.further.show();
        QTest::mouseClick(applet.further.LMDSimpleLabel3, Qt::LeftButton);
        QTest::mouseClick(applet.further.LMDSimpleLabel4, Qt::LeftButton);
        QTest::mouseClick(applet.further.LMDSimpleLabel4, Qt::LeftButton);  // disabled: no second try
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[0], QUrl("https://celestrak.org/"));
        QCOMPARE(opened[1].scheme(), QString("mailto"));
        QVERIFY(applet.further.LMDSimpleLabel3->isEnabled());
        QVERIFY(!applet.further.LMDSimpleLabel4->isEnabled());
        applet.further.hide();
        applet.further.show();
        QVERIFY(!applet.further.LMDSimpleLabel4->isEnabled());
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
