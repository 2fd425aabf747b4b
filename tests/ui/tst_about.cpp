// The about box and the further-info window on the real main window.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <functional>

#include "RecordingDialogs.h"
#include "TempStore.h"
#include "support/UiTest.h"
#include "ui/AboutBox.h"
#include "ui/BevelPanel.h"
#include "ui/FormAbout2.h"
#include "ui/MainForm.h"
#include "support/FindControl.h"

namespace tst_about {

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
    ui::TMainForm form{store.locations(), dialogs};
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
        testing::Control<QAction>(applet.form, "Aboutthisapplet1")->trigger();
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
        testing::Control<QAction>(applet.form, "Aboutthisapplet1")->trigger();  // returns only once the box has closed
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
        testing::Control<QAction>(applet.form, "Aboutthisapplet1")->trigger();
        QVERIFY(script.finished());
        QCOMPARE(furtherWindows.size(), 2);
        QCOMPARE(furtherWindows[0], static_cast<QWidget*>(&applet.further));
        QCOMPARE(furtherWindows[1], static_cast<QWidget*>(&applet.further));
        QVERIFY(applet.further.isHidden());
    }

    void furtherInfoWindowControls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPoint>("place");  // on the panel, or on the window for Button1
        QTest::newRow("heading") << "LMDLabel1" << "Check out the following links" << QPoint(43, 8);
        QTest::newRow("SkyMap") << "LMDSimpleLabel1" << "SkyMap ..." << QPoint(24, 56);
        QTest::newRow("Celestrak") << "LMDSimpleLabel3" << "Celestrak ..." << QPoint(24, 120);
        QTest::newRow("TLE note") << "Label3" << "a great source of satellite TLE's" << QPoint(82, 120);
        QTest::newRow("mail") << "LMDSimpleLabel4" << "Email me" << QPoint(24, 184);
        QTest::newRow("text 1") << "StaticText1" << "Please send me an email if you use this applet." << QPoint(24, 200);
        QTest::newRow("text 2") << "StaticText2" << "Also send bug reports and any enhancements you may wish."
                                << QPoint(24, 216);
        QTest::newRow("close") << "Button1" << "Close" << QPoint(147, 376);
    }
    void furtherInfoWindowControls() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QPoint, place);
        ui::TFormAbout2 window;
        QCOMPARE(window.windowTitle(), QString("Further Info"));
        QCOMPARE(window.size(), QSize(373, 423));
        auto* control = window.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->property("text").toString(), text);
        QCOMPARE(control->pos(), place);
    }

    // A green panel with a lowered outer and a raised inner bevel; the heading's black text is
    // sunken: a highlight copy shows below and to the right of it on the orange ground.
    void furtherInfoPanelAndHeadingLook() {
        ui::TFormAbout2 window;
        auto* panel = qobject_cast<ui::BevelPanel*>(window.findChild<QWidget*>("LMDSimplePanel1"));
        QVERIFY(panel);
        QCOMPARE(panel->edge(), ui::BevelPanel::Edge::SunkenRaised);
        QCOMPARE(panel->geometry(), QRect(9, 16, 353, 305));
        QCOMPARE(panel->palette().color(QPalette::Window), QColor(48, 152, 96));

        auto* heading = window.findChild<QLabel*>("LMDLabel1");
        QVERIFY(heading);
        const QImage picture = heading->grab().toImage();
        const QRect inside = heading->contentsRect().adjusted(1, 1, -1, -1);
        int highlight = 0, text = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QColor pixel = picture.pixelColor(x * picture.width() / heading->width(),
                                                        y * picture.height() / heading->height());
                highlight += pixel.blue() > 160;  // neither the orange ground nor the black text
                text += pixel.red() < 60 && pixel.green() < 60;
            }
        QVERIFY2(text > 0, "no black text");
        QVERIFY2(highlight > 0, "no highlight copy: the text is not sunken");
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

ORBITROVE_UI_TEST(TestAbout)

}  // namespace tst_about
#include "tst_about.moc"
