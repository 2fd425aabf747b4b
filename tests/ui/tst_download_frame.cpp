// The frame of the three download commands on the real main window: the lock while a command
// runs, the directory warning, the unlock on every path out, the abort without a connection,
// the progress bar and the status log.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QtTest>
#include <fstream>

#include "ScriptedHttpServer.h"
#include "download/AsteroidFetch.h"
#include "download/HttpFetch.h"
#include "settings/AppSettings.h"
#include "support/FindControl.h"
#include "support/MainFormFixture.h"
#include "support/UiTest.h"
#include "ui/CaptionButton.h"
#include "ui/HoverLabel.h"
#include "ui/StatusMemo.h"
#include "ui/TransferProgressBar.h"

namespace tst_download_frame {

using namespace orbitrove;
using namespace std::chrono_literals;
using ports::DialogKind;
using testing::MainFormFixture;

namespace {

enum class Cmd { Comet, Satellite, Asteroid };

ui::HoverLabel* Label(ui::TMainForm& form, Cmd command) {
    switch (command) {
    case Cmd::Comet: return testing::Control<ui::HoverLabel>(form, "CometLoad");
    case Cmd::Satellite: return testing::Control<ui::HoverLabel>(form, "SatelliteLoad");
    case Cmd::Asteroid: return testing::Control<ui::HoverLabel>(form, "AsteroidLoad");
    }
    return nullptr;
}

// What one box looked like, with the window's controls while it was up.
struct SeenBox {
    DialogKind kind;
    QString text;
    QString controls;
};

// Records every box with the control states at that moment.
void RecordBoxes(MainFormFixture& f, std::vector<SeenBox>& seen) {
    f.dialogs.onShow = [&f, &seen](const testing::ShownDialog& box) {
        seen.push_back({box.kind, QString::fromStdString(box.text), testing::ControlStates(f.form())});
    };
}

// The progress bar's value each time it is painted.
class PaintedValues : public QObject {
public:
    explicit PaintedValues(QProgressBar* bar) : bar_(bar) { bar->installEventFilter(this); }
    std::vector<int> values;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == bar_ && event->type() == QEvent::Paint)
            values.push_back(bar_->value());
        return false;
    }

private:
    QProgressBar* bar_;
};

// Every change of the command controls in the order it happens: "CloseApp-" disabled,
// "CometLoad+" enabled, "AbortLoad show", "AsteroidLoad hide", "popup-"/"popup+" for the popup
// menu's flag (seen at the next widget change), and "box" for a message box.
class ChangeRecorder : public QObject {
public:
    explicit ChangeRecorder(ui::TMainForm& form) : form_(form), popup_(form.popupAutoPopup()) {
        for (const char* name : {"CloseApp", "CometLoad", "SatelliteLoad", "AsteroidLoad", "AbortLoad", "URLConfig",
                                 "LocalConfig"})
            testing::Control<QWidget>(form, name)->installEventFilter(this);
    }
    void mark(const QString& what) {
        notePopup();
        changes << what;
    }
    QStringList changes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::EnabledChange)
            mark(widget->objectName() + (widget->isEnabled() ? "+" : "-"));
        else if (event->type() == QEvent::ShowToParent)
            mark(widget->objectName() + " show");
        else if (event->type() == QEvent::HideToParent)
            mark(widget->objectName() + " hide");
        return false;
    }

private:
    void notePopup() {
        if (form_.popupAutoPopup() != popup_) {
            popup_ = form_.popupAutoPopup();
            changes << (popup_ ? "popup+" : "popup-");
        }
    }
    ui::TMainForm& form_;
    bool popup_;
};

QString LockedStates(Cmd command) {
    return command == Cmd::Asteroid ? testing::AsteroidStates(false) : testing::HttpCommandStates();
}

}  // namespace

}  // namespace tst_download_frame
Q_DECLARE_METATYPE(tst_download_frame::Cmd)
namespace tst_download_frame {

class TestDownloadFrame : public QObject {
    Q_OBJECT
private slots:
    void directoryWarning_data();
    void directoryWarning();
    void bodyRunsLockedAndEndsUnlocked_data();
    void bodyRunsLockedAndEndsUnlocked();
    void unhandledFailureIsShownBeforeTheUnlock_data();
    void unhandledFailureIsShownBeforeTheUnlock();
    void abortWithoutConnectionFreesTheCommandsOnly();
    void progressBarShowsTheTransfer_data();
    void progressBarShowsTheTransfer();
    void endOfTransferHoldsTheFullBarWithoutEvents_data();
    void endOfTransferHoldsTheFullBarWithoutEvents();
    void statusLogKeepsItsTextAndShowsLines();
};

void TestDownloadFrame::directoryWarning_data() {
    QTest::addColumn<Cmd>("command");
    QTest::addColumn<QString>("kind");
    for (auto [name, command] : {std::pair{"comet", Cmd::Comet}, {"satellite", Cmd::Satellite}, {"asteroid", Cmd::Asteroid}})
        for (const char* kind : {"empty", "file", "gone"})
            QTest::newRow(qPrintable(QString("%1, %2").arg(name, kind))) << command << QString(kind);
}

void TestDownloadFrame::directoryWarning() {
    QFETCH(Cmd, command);
    QFETCH(QString, kind);
    MainFormFixture f;
    f.provision();
    f.storeUrl("comet", "http://127.0.0.1:9/comet");  // never reached
    f.storeUrl("satellite", "http://127.0.0.1:9/tle");
    f.storeAsteroidType("SkyMap.cat");
    std::string path;
    if (kind == "file") {
        path = f.downloadDir() + "/catalogue.txt";
        std::ofstream(path) << "not a directory";
    } else if (kind == "gone") {
        path = f.downloadDir() + "/gone";
    }
    f.storeDownloadPath(path);
    auto& form = f.start();
    auto* memo = testing::Control<ui::StatusMemo>(form, "OutputMemo");
    const std::string logBefore = memo->text();
    std::vector<SeenBox> seen;
    RecordBoxes(f, seen);

    QTest::mouseClick(Label(form, command), Qt::LeftButton);

    QCOMPARE(seen.size(), std::size_t(1));
    QCOMPARE(seen[0].kind, DialogKind::Warning);
    // The path between double quotes; the line break before "new download directory".
    QCOMPARE(seen[0].text, QString::fromStdString("The download directory \"" + path +
                                                  "\" no longer exists. Please set \r\nnew download directory"));
    // The asteroid command never shows its abort label for a missing directory.
    QCOMPARE(seen[0].controls, LockedStates(command));
    QCOMPARE(testing::ControlStates(form), testing::IdleStates());
    QCOMPARE(QString::fromStdString(memo->text()), QString::fromStdString(logBefore));
}

void TestDownloadFrame::bodyRunsLockedAndEndsUnlocked_data() {
    QTest::addColumn<Cmd>("command");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("abortShown");
    QTest::addColumn<QString>("order");  // lock, box, unlock
    QTest::newRow("comet, no URL")
        << Cmd::Comet << "" << int(DialogKind::Error) << download::kPleaseSetUrl << false
        << "CloseApp- popup- SatelliteLoad- AsteroidLoad- CometLoad- URLConfig- LocalConfig- box "
           "SatelliteLoad+ CometLoad+ AsteroidLoad+ URLConfig+ LocalConfig+ popup+ CloseApp+";
    QTest::newRow("satellite, ftp URL")
        << Cmd::Satellite << "ftp://example.org/x" << int(DialogKind::Information) << download::kFtpNotSupported
        << false
        << "CloseApp- popup- CometLoad- SatelliteLoad- AsteroidLoad- URLConfig- LocalConfig- box "
           "CometLoad+ AsteroidLoad+ URLConfig+ LocalConfig+ SatelliteLoad+ popup+ CloseApp+";
    // The abort label is shown once the directory test has passed, and stays for the failure box.
    QTest::newRow("asteroid, server refuses")
        << Cmd::Asteroid << "SkyMap.cat" << int(DialogKind::Error) << download::kHostUnreachable << true
        << "CloseApp- popup- AsteroidLoad hide CometLoad- SatelliteLoad- URLConfig- LocalConfig- AbortLoad show box "
           "AbortLoad hide AsteroidLoad show CometLoad+ SatelliteLoad+ URLConfig+ LocalConfig+ popup+ CloseApp+";
}

void TestDownloadFrame::bodyRunsLockedAndEndsUnlocked() {
    QFETCH(Cmd, command);
    QFETCH(QString, setting);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, abortShown);
    QFETCH(QString, order);
    MainFormFixture f;
    f.provision();
    f.builtins.mpcorbServer = "127.0.0.1";
    f.builtins.ftpPort = testing::UnusedLoopbackPort();
    if (command == Cmd::Asteroid)
        f.storeAsteroidType(setting.toStdString());
    else if (!setting.isEmpty())
        f.storeUrl(command == Cmd::Comet ? "comet" : "satellite", setting.toStdString());
    auto& form = f.start();
    std::vector<SeenBox> seen;
    RecordBoxes(f, seen);
    ChangeRecorder changes(form);
    f.dialogs.onShow = [&, recordBox = f.dialogs.onShow](const testing::ShownDialog& box) {
        recordBox(box);
        changes.mark("box");
    };

    QTest::mouseClick(Label(form, command), Qt::LeftButton);

    QCOMPARE(changes.changes.join(' '), order);
    QCOMPARE(seen.size(), std::size_t(1));
    QCOMPARE(int(seen[0].kind), kind);
    QCOMPARE(seen[0].text, text);
    QCOMPARE(seen[0].controls, command == Cmd::Asteroid ? testing::AsteroidStates(abortShown)
                                                        : testing::HttpCommandStates());
    QCOMPARE(testing::ControlStates(form), testing::IdleStates());
    // The popup menu opens again: a right click reaches it.
    QVERIFY(form.popupAutoPopup());
}

void TestDownloadFrame::unhandledFailureIsShownBeforeTheUnlock_data() {
    QTest::addColumn<Cmd>("command");
    QTest::addColumn<QString>("message");
    QTest::newRow("comet URL of another type") << Cmd::Comet << "Invalid data type for 'current'";
    QTest::newRow("satellite URL of another type") << Cmd::Satellite << "Invalid data type for 'current'";
    QTest::newRow("asteroid type of another type") << Cmd::Asteroid << "Invalid data type for 'type'";
}

// The default error handler shows the failure while the command still holds its lock; the
// unlock follows, so the applet never stays locked.
void TestDownloadFrame::unhandledFailureIsShownBeforeTheUnlock() {
    QFETCH(Cmd, command);
    QFETCH(QString, message);
    MainFormFixture f;
    f.provision();
    const char* key = command == Cmd::Comet       ? settings::keys::kCometUrl
                      : command == Cmd::Satellite ? settings::keys::kSatelliteUrl
                                                  : settings::keys::kAst;
    const char* value = command == Cmd::Asteroid ? settings::values::kAsteroidType : settings::values::kCurrentUrl;
    f.store.setDword(key, value, 1);
    auto& form = f.start();
    std::vector<SeenBox> seen;
    RecordBoxes(f, seen);

    QTest::mouseClick(Label(form, command), Qt::LeftButton);

    QCOMPARE(seen.size(), std::size_t(1));
    QCOMPARE(seen[0].kind, DialogKind::AppError);
    QCOMPARE(seen[0].text, message);
    QCOMPARE(seen[0].controls, LockedStates(command));
    QCOMPARE(testing::ControlStates(form), testing::IdleStates());
}

// The asteroid command's failure box is up (no connection open any more) and the user clicks
// "Abort Download": the command labels come back, the close button and the popup stay locked,
// the asteroid label stays hidden; the command's own end then restores the rest.
void TestDownloadFrame::abortWithoutConnectionFreesTheCommandsOnly() {
    MainFormFixture f;
    f.provision();
    f.builtins.mpcorbServer = "127.0.0.1";
    f.builtins.ftpPort = testing::UnusedLoopbackPort();
    f.storeAsteroidType("SkyMap.cat");
    auto& form = f.start();
    QString afterAbort;
    f.dialogs.onShow = [&](const testing::ShownDialog&) {
        QTest::mouseClick(testing::Control<ui::HoverLabel>(form, "AbortLoad"), Qt::LeftButton);
        afterAbort = testing::ControlStates(form);
    };

    QTest::mouseClick(testing::Control<ui::HoverLabel>(form, "AsteroidLoad"), Qt::LeftButton);

    QCOMPARE(afterAbort, QStringList({"CometLoad=shown/enabled", "SatelliteLoad=shown/enabled",
                                      "AsteroidLoad=hidden/enabled", "AbortLoad=hidden/enabled",
                                      "URLConfig=shown/enabled", "LocalConfig=shown/enabled", "CloseApp=disabled",
                                      "MinApp=enabled", "popup=off"})
                             .join(' '));
    QCOMPARE(testing::ControlStates(form), testing::IdleStates());
    QCOMPARE(f.dialogs.texts(), std::vector<std::string>{download::kHostUnreachable});
}

void TestDownloadFrame::progressBarShowsTheTransfer_data() {
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("shown");
    QTest::newRow("half") << 1000 << 500 << 0.5;
    QTest::newRow("length unknown: empty, never busy") << 0 << 4096 << 0.0;
    QTest::newRow("past the maximum: full") << 100 << 250 << 1.0;
    QTest::newRow("negative maximum: empty") << -5 << 10 << 0.0;
}

void TestDownloadFrame::progressBarShowsTheTransfer() {
    QFETCH(int, maximum);
    QFETCH(int, count);
    QFETCH(double, shown);
    MainFormFixture f;
    f.provision();
    auto& form = f.start();
    ui::TransferProgressBar* bar = testing::Control<ui::TransferProgressBar>(form, "ProgressBar1");
    form.transferBegin(maximum, ports::UnknownLength::EndsFull);  // as the HTTP client begins
    QCOMPARE(bar->value(), bar->minimum());
    form.transferProgress(count);
    // What QProgressBar draws: a real range (a range of 0..0 would be Qt's busy indicator) and
    // the value at the shown fraction of it.
    QVERIFY(bar->maximum() > bar->minimum());
    QCOMPARE(double(bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum()), shown);
    form.transferEnd();
    QCOMPARE(bar->value(), bar->minimum());
    QCOMPARE(bar->transferPosition(), 0);
}

void TestDownloadFrame::endOfTransferHoldsTheFullBarWithoutEvents_data() {
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("count");
    QTest::newRow("length known") << 10 << 4;
    QTest::newRow("length unknown: empty while it arrives, full at the end") << 0 << 4096;
}

void TestDownloadFrame::endOfTransferHoldsTheFullBarWithoutEvents() {
    QFETCH(int, maximum);
    QFETCH(int, count);
    MainFormFixture f;
    f.provision();
    f.builtins.endOfTransferHold = 60ms;
    auto& form = f.start();
    ui::TransferProgressBar* bar = testing::Control<ui::TransferProgressBar>(form, "ProgressBar1");
    form.transferBegin(maximum, ports::UnknownLength::EndsFull);  // as the HTTP client begins
    form.transferProgress(count);
    if (maximum == 0)
        QCOMPARE(bar->value(), bar->minimum());
    // What the bar draws when it is painted for the hold.
    PaintedValues painted(bar);
    bool eventRan = false;
    QMetaObject::invokeMethod(&form, [&] { eventRan = true; }, Qt::QueuedConnection);
    QElapsedTimer clock;
    clock.start();
    form.transferEnd();
    QVERIFY(clock.elapsed() >= 60);
    QVERIFY(!eventRan);
    QVERIFY(!painted.values.empty());
    QCOMPARE(painted.values.front(), bar->maximum());
    QCOMPARE(bar->shownFraction(), 0.0);
    QCOMPARE(bar->value(), bar->minimum());
    QTRY_VERIFY(eventRan);
}

void TestDownloadFrame::statusLogKeepsItsTextAndShowsLines() {
    MainFormFixture f;
    f.provision();
    auto& form = f.start();
    auto* memo = testing::Control<ui::StatusMemo>(form, "OutputMemo");
    ports::StatusLog& log = *memo;
    log.setText("first");
    log.appendLine("12345");
    log.appendToLastLine(" bytes downloaded (comet.cat)");
    QCOMPARE(QString::fromStdString(log.text()), QString("first\r\n12345 bytes downloaded (comet.cat)"));
    QTextDocument* shown = memo->document();
    QCOMPARE(shown->blockCount(), 2);
    QCOMPARE(shown->firstBlock().text(), QString("first"));
    QCOMPARE(shown->lastBlock().text(), QString("12345 bytes downloaded (comet.cat)"));
}

ORBITROVE_UI_TEST(TestDownloadFrame)

}  // namespace tst_download_frame
#include "tst_download_frame.moc"
