// The download session as a front end drives it: the frame around each command and the progress
// maximum that the core decides and hands over with the begin event.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "RecordingDialogs.h"
#include "ScriptedFtpServer.h"
#include "ScriptedHttpServer.h"
#include "TempStore.h"
#include "download/DownloadSession.h"
#include "settings/AppSettings.h"

namespace orbitrove::download {
namespace download_session_test {

using namespace std::chrono_literals;

class RecordingDisplay : public ports::TransferDisplay {
public:
    void transferBegin(std::int32_t maximum, ports::UnknownLength unknown) override {
        events.push_back("begin " + std::to_string(maximum) +
                         (unknown == ports::UnknownLength::EndsFull ? " full" : " empty"));
    }
    void transferProgress(std::int32_t) override {}
    void transferEnd() override { events.push_back("end"); }
    std::vector<std::string> events;
};

class RecordingControls : public CommandControls {
public:
    void apply(ControlStep step) override { steps.push_back(step); }
    std::vector<ControlStep> steps;
};

class DownloadSessionTest : public ::testing::Test {
protected:
    DownloadSessionTest() {
        std::filesystem::create_directories(downloadPath);
        builtins.timeouts = {5s, 5s, 20ms};
        builtins.endOfTransferHold = 0ms;
        builtins.mpcorbServer = builtins.astorbServer = "127.0.0.1";
    }
    DownloadSession& session() {
        if (!session_)
            session_ = std::make_unique<DownloadSession>(
                store.locations(),
                SessionPorts{dialogs, log, pump, display, controls, [this] { return CommandInputs{downloadPath}; }},
                builtins);
        return *session_;
    }
    std::vector<ControlStep> framed(Command command, std::vector<ControlStep> middle = {}) {
        std::vector<ControlStep> steps(LockPlan(command).begin(), LockPlan(command).end());
        steps.insert(steps.end(), middle.begin(), middle.end());
        steps.insert(steps.end(), UnlockPlan(command).begin(), UnlockPlan(command).end());
        return steps;
    }

    testing::TempStore store;
    std::string downloadPath = (store.dir() / "download").string();
    BuiltinSettings builtins;
    testing::RecordingDialogs dialogs;
    ports::StatusLogText log;
    ports::NoPump pump;
    RecordingDisplay display;
    RecordingControls controls;
    std::unique_ptr<DownloadSession> session_;
};

TEST_F(DownloadSessionTest, HttpBeginCarriesTheDeclaredLengthAndEndsFullWhenUnknown) {
    testing::ScriptedHttpServer server({testing::HttpReply::raw(testing::HttpResponse(200, "OK", "12345")),
                                        testing::HttpReply::raw(testing::ChunkedResponse(200, "OK", "12345", 2))});
    store.setString(settings::keys::kCometUrl, settings::values::kCurrentUrl, server.url("/c"));
    session().run(catalog::Kind::Comet);
    session().run(catalog::Kind::Comet);
    EXPECT_EQ(display.events, (std::vector<std::string>{"begin 5 full", "end", "begin 0 full", "end"}));
    EXPECT_EQ(controls.steps.size(), 2 * framed(Command::Comet).size());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(DownloadSessionTest, FtpBeginCarriesTheAnnouncedSizeAndEndsEmptyWhenNone) {
    testing::ScriptedFtpServer server;
    builtins.ftpPort = server.port();
    server.transfer({.data = std::string(3000, 'a')});
    store.setString(settings::keys::kAst, settings::values::kAsteroidType, "ASTORB.DAT");
    session().run(catalog::Kind::Asteroid);
    EXPECT_EQ(session().FtpFileSize(), 3000);

    server.reply("SIZE", "550 No size\r\n");
    session().run(catalog::Kind::Asteroid);
    EXPECT_EQ(session().FtpFileSize(), 0);
    EXPECT_EQ(display.events, (std::vector<std::string>{"begin 3000 empty", "end", "begin 0 empty", "end"}));
    EXPECT_EQ(controls.steps, [&] {
        auto once = framed(Command::Asteroid, {{Control::AbortLoad, Change::Show}});
        auto twice = once;
        twice.insert(twice.end(), once.begin(), once.end());
        return twice;
    }());
}

TEST_F(DownloadSessionTest, MissingDirectoryWarnsBetweenLockAndUnlock) {
    downloadPath += "/gone";
    session().run(catalog::Kind::Satellite);
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{DirectoryWarningText(downloadPath)});
    EXPECT_EQ(controls.steps, framed(Command::Satellite));
    // No connection: the abort takes back the lock of its own plan.
    controls.steps.clear();
    session().abort();
    EXPECT_EQ(controls.steps, std::vector<ControlStep>(AbortWithoutConnectionPlan().begin(), AbortWithoutConnectionPlan().end()));
}

}  // namespace download_session_test
}  // namespace orbitrove::download
