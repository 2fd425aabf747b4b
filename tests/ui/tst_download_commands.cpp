// The download commands on the real main window against the scripted servers: the window while
// a transfer waits inside the pump (locked, abort label, minimise), the abort of an asteroid
// retrieval, a system close during it, and a local file failure that escapes the fetch.
#include <QSignalSpy>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "ScriptedFtpServer.h"
#include "ScriptedHttpServer.h"
#include "download/AsteroidFetch.h"
#include "download/net/FtpClient.h"
#include "settings/AppSettings.h"
#include "fs/Paths.h"
#include "support/FindControl.h"
#include "support/MainFormFixture.h"
#include "support/UiTest.h"
#include "ui/CaptionButton.h"
#include "ui/HoverLabel.h"
#include "ui/StatusMemo.h"
#include "ui/TransferProgressBar.h"

namespace tst_download_commands {

using namespace orbitrove;
using namespace std::chrono_literals;
using testing::FtpTransfer;
using testing::HttpAction;
using testing::HttpReply;
using testing::MainFormFixture;
using testing::ScriptedFtpServer;
using testing::ScriptedHttpServer;
namespace stdfs = std::filesystem;

namespace {

std::string ReadFile(const stdfs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The asteroid command against the scripted FTP server, "SkyMap.cat" into the download folder.
void UseFtpServer(MainFormFixture& f, const ScriptedFtpServer& server) {
    f.provision();
    f.builtins.mpcorbServer = "127.0.0.1";
    f.builtins.astorbServer = "127.0.0.1";
    f.builtins.ftpPort = server.port();
    f.storeAsteroidType("SkyMap.cat");
}

// The wait for the data connection has no time limit: should the window's abort not end it,
// the test ends it itself after some seconds of pumping and reports that.
class Watchdog {
public:
    explicit Watchdog(ui::TMainForm& form) : form_(form) {}
    void tick() {
        if (!fired_ && ++ticks_ > 300) {
            fired_ = true;
            form_.downloadSession().IdFTP1().abort();
        }
    }
    bool fired() const { return fired_; }

private:
    ui::TMainForm& form_;
    int ticks_ = 0;
    bool fired_ = false;
};

// The progress bar's value each time it is painted.
class PaintRecorder : public QObject {
public:
    PaintRecorder(QProgressBar* bar, std::vector<int>& values) : bar_(bar), values_(values) {
        bar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == bar_ && event->type() == QEvent::Paint)
            values_.push_back(bar_->value());
        return false;
    }

private:
    QProgressBar* bar_;
    std::vector<int>& values_;
};

}  // namespace

class TestDownloadCommands : public QObject {
    Q_OBJECT
private slots:
    void httpFetchRunsLockedWithoutAbort_data();
    void httpFetchRunsLockedWithoutAbort();
    void abortEndsTheAsteroidRetrieval_data();
    void abortEndsTheAsteroidRetrieval();
    void systemCloseWhileTheServerHoldsTheDataConnection();
    void localFileFailureIsShownThenEverythingEnds();
    void transferOfUnknownLength_data();
    void transferOfUnknownLength();
};

void TestDownloadCommands::httpFetchRunsLockedWithoutAbort_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("comet") << "comet";
    QTest::newRow("satellite") << "satellite";
}

// While the reply is held back the client pumps: the window is locked, the abort label never
// shows, the minimise button works, and the fetch goes on to store the file.
void TestDownloadCommands::httpFetchRunsLockedWithoutAbort() {
    QFETCH(QString, kind);
    const std::string body = testing::SampleBody(50000);
    const std::string reply = testing::HttpResponse(200, "OK", body);
    ScriptedHttpServer server({HttpReply{HttpAction::send(reply.substr(0, reply.size() / 2)), HttpAction::awaitSignal(),
                                         HttpAction::send(reply.substr(reply.size() / 2))}});
    MainFormFixture f;
    f.provision();
    f.storeUrl(kind.toStdString(), server.url("/" + kind.toStdString()));
    auto& form = f.start();
    auto* bar = testing::Control<ui::TransferProgressBar>(form, "ProgressBar1");
    int pumps = 0;
    QStringList unexpected;
    form.setPumpHook([&] {
        if (bar->transferPosition() > 0 && pumps++ == 0) {
            QTest::mouseClick(testing::Control<ui::CaptionButton>(form, "MinApp"), Qt::LeftButton);
            server.signal();
        }
        if (testing::ControlStates(form) != testing::HttpCommandStates())
            unexpected << testing::ControlStates(form);
    });

    QTest::mouseClick(testing::Control<ui::HoverLabel>(form, kind == "comet" ? "CometLoad" : "SatelliteLoad"), Qt::LeftButton);

    QVERIFY(pumps > 0);
    QCOMPARE(unexpected, QStringList());
    QVERIFY(form.isMinimized());
    QCOMPARE(f.dialogs.texts(), std::vector<std::string>{});
    const std::string file = kind == "comet" ? "comet.cat" : "satellite.tle";
    QVERIFY(ReadFile(fs::JoinPath(f.downloadDir(), file)) == body);
    QVERIFY(testing::Control<ui::StatusMemo>(form, "OutputMemo")->text().ends_with("\r\n50000 bytes downloaded (" + file + ")"));
    QCOMPARE(testing::ControlStates(form), testing::IdleStates());
}

void TestDownloadCommands::abortEndsTheAsteroidRetrieval_data() {
    QTest::addColumn<bool>("dataFlows");
    QTest::newRow("during the data transfer") << true;
    QTest::newRow("while the server never opens the data connection") << false;
}

// The abort acts from inside the waiting retrieval: the fetch reports the failure, and the
// command ends unlocked with no connection left open.
void TestDownloadCommands::abortEndsTheAsteroidRetrieval() {
    QFETCH(bool, dataFlows);
    ScriptedFtpServer server;
    const std::string data = testing::SampleBody(400000);
    FtpTransfer transfer;
    transfer.data = data;
    if (dataFlows) {
        transfer.stopAfter = 100000;
        transfer.stop = FtpTransfer::Stop::WaitForCommand;
    } else {
        transfer.openDataConnection = false;
    }
    server.transfer(transfer);
    MainFormFixture f;
    UseFtpServer(f, server);
    auto& form = f.start();
    auto* memo = testing::Control<ui::StatusMemo>(form, "OutputMemo");
    auto* bar = testing::Control<ui::TransferProgressBar>(form, "ProgressBar1");
    const std::string logBefore = memo->text();
    bool aborted = false;
    int heldPumps = 0;
    std::int32_t maximumSeen = -1;
    QString statesAtAbort;
    Watchdog watchdog(form);
    form.setPumpHook([&] {
        watchdog.tick();
        const bool ready = dataFlows ? bar->transferPosition() > 0 : server.holdingData() && ++heldPumps > 3;
        if (aborted || !ready)
            return;
        aborted = true;
        maximumSeen = bar->transferMaximum();
        statesAtAbort = testing::ControlStates(form);
        QTest::mouseClick(testing::Control<ui::HoverLabel>(form, "AbortLoad"), Qt::LeftButton);
    });

    QTest::mouseClick(testing::Control<ui::HoverLabel>(form, "AsteroidLoad"), Qt::LeftButton);

    QVERIFY(!watchdog.fired());
    QVERIFY(aborted);
    QCOMPARE(statesAtAbort, testing::AsteroidStates(true));
    if (dataFlows)  // the size the server announced, not the client's own unknown length
        QCOMPARE(maximumSeen, std::int32_t(data.size()));
    QCOMPARE(f.dialogs.texts(), std::vector<std::string>{download::kHostUnreachable});
    QCOMPARE(Text(memo->text()), Text(logBefore + "\r\n" + download::kAsteroidFailureLine));
    QCOMPARE(testing::ControlStates(form), testing::IdleStates());
    QVERIFY(!form.downloadSession().IdFTP1().connected());
    const std::vector<std::string> commands = server.commands();  // returns once the client has hung up
    QVERIFY(std::find(commands.begin(), commands.end(), "ABOR") != commands.end());
    QCOMPARE(bar->transferPosition(), 0);
}

// The window manager's close while the server holds the data connection back: the appearance
// is saved at once, the window stays (abort included), and the applet ends after the command.
void TestDownloadCommands::systemCloseWhileTheServerHoldsTheDataConnection() {
    ScriptedFtpServer server;
    FtpTransfer transfer;
    transfer.data = "never sent";
    transfer.openDataConnection = false;
    server.transfer(transfer);
    MainFormFixture f;
    UseFtpServer(f, server);
    auto& form = f.start();
    f.store.setDword(settings::keys::kFC, settings::values::kTopColour, 5);  // the close's save overwrites it
    QSignalSpy ending(&form, &ui::TMainForm::applicationEnding);
    enum class Stage { Waiting, Closed, Aborted } stage = Stage::Waiting;
    QStringList seen;
    Watchdog watchdog(form);
    form.setPumpHook([&] {
        watchdog.tick();
        switch (stage) {
        case Stage::Waiting:
            if (!server.holdingData())
                return;
            stage = Stage::Closed;
            QVERIFY(!f.systemClose());  // not accepted yet: the command still waits
            seen << QString("tc=%1").arg(*f.store.dword(settings::keys::kFC, settings::values::kTopColour));
            return;
        case Stage::Closed:
            seen << QString("visible=%1 pending=%2 ended=%3")
                        .arg(form.isVisible())
                        .arg(form.endPending())
                        .arg(ending.count());
            stage = Stage::Aborted;
            QTest::mouseClick(testing::Control<ui::HoverLabel>(form, "AbortLoad"), Qt::LeftButton);
            return;
        case Stage::Aborted:
            return;
        }
    });
    f.dialogs.onShow = [&](const testing::ShownDialog&) { seen << QString("box ended=%1").arg(ending.count()); };

    QTest::mouseClick(testing::Control<ui::HoverLabel>(form, "AsteroidLoad"), Qt::LeftButton);

    QVERIFY(!watchdog.fired());
    QCOMPARE(seen, QStringList({"tc=16711680", "visible=1 pending=1 ended=0", "box ended=0"}));
    QCOMPARE(f.dialogs.texts(), std::vector<std::string>{download::kHostUnreachable});
    QCOMPARE(ending.count(), 1);
    QVERIFY(!form.isVisible());
    QVERIFY(!form.downloadSession().IdFTP1().connected());
}

// "SkyMap.zip" cannot be created: the default error handler shows the file layer's message, then
// the command's end closes the connection and unlocks.
void TestDownloadCommands::localFileFailureIsShownThenEverythingEnds() {
    ScriptedFtpServer server;
    FtpTransfer transfer;
    transfer.data = "archive";
    server.transfer(transfer);
    MainFormFixture f;
    UseFtpServer(f, server);
    const std::string local = fs::JoinPath(f.downloadDir(), "SkyMap.zip");
    stdfs::create_directories(local);  // a folder where the archive should go
    auto& form = f.start();
    const std::string logBefore = testing::Control<ui::StatusMemo>(form, "OutputMemo")->text();
    QString states;
    bool connected = false;
    f.dialogs.onShow = [&](const testing::ShownDialog&) {
        states = testing::ControlStates(form);
        connected = form.downloadSession().IdFTP1().connected();
    };

    QTest::mouseClick(testing::Control<ui::HoverLabel>(form, "AsteroidLoad"), Qt::LeftButton);

    QCOMPARE(f.dialogs.shown.size(), std::size_t(1));
    QCOMPARE(f.dialogs.shown[0].kind, ports::DialogKind::AppError);
    QCOMPARE(Text(f.dialogs.shown[0].text), Text("Cannot create file " + local + "."));
    QCOMPARE(states, testing::AsteroidStates(true));
    QVERIFY(connected);
    QCOMPARE(testing::ControlStates(form), testing::IdleStates());
    QVERIFY(!form.downloadSession().IdFTP1().connected());
    QCOMPARE(Text(testing::Control<ui::StatusMemo>(form, "OutputMemo")->text()), Text(logBefore));
    server.commands();  // returns once the client has hung up
    QVERIFY(stdfs::is_directory(local));
}

void TestDownloadCommands::transferOfUnknownLength_data() {
    QTest::addColumn<bool>("http");
    QTest::newRow("chunked HTTP reply: empty, then full at the end") << true;
    QTest::newRow("FTP file of unannounced size: empty throughout") << false;
}

// What the bar draws, paint by paint, for a transfer whose length nobody announced.
void TestDownloadCommands::transferOfUnknownLength() {
    QFETCH(bool, http);
    const std::string body = testing::SampleBody(60000);
    ScriptedHttpServer httpServer({HttpReply::raw(testing::ChunkedResponse(200, "OK", body, 1000))});
    ScriptedFtpServer ftpServer;
    ftpServer.reply("SIZE", "550 Could not get file size.\r\n");
    FtpTransfer transfer;
    transfer.data = body;
    transfer.chunk = 8192;
    ftpServer.transfer(transfer);
    MainFormFixture f;
    UseFtpServer(f, ftpServer);
    f.storeUrl("comet", httpServer.url("/comets.txt"));
    auto& form = f.start();
    ui::TransferProgressBar* bar = testing::Control<ui::TransferProgressBar>(form, "ProgressBar1");
    std::vector<int> painted;
    PaintRecorder recorder(bar, painted);

    QTest::mouseClick(testing::Control<ui::HoverLabel>(form, http ? "CometLoad" : "AsteroidLoad"), Qt::LeftButton);

    QVERIFY(!painted.empty());
    const auto full = std::find(painted.begin(), painted.end(), bar->maximum());
    QVERIFY(std::count(painted.begin(), full, bar->minimum()) == full - painted.begin());
    QCOMPARE(full != painted.end(), http);
    QCOMPARE(bar->transferPosition(), 0);
    if (http)
        QVERIFY(ReadFile(fs::JoinPath(f.downloadDir(), "comet.cat")) == body);
    else
        QCOMPARE(ftpServer.dataSent(), body.size());
}

ORBITROVE_UI_TEST(TestDownloadCommands)

}  // namespace tst_download_commands
#include "tst_download_commands.moc"
