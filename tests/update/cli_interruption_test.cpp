// The program stopped the way systemd (SIGTERM) or a person (Ctrl-C) stops it: mid-transfer or
// while it waits for another run's lock, it says so, exits 1, leaves no staging file and frees
// the lock. And a lock held too long is given up on, naming its holder.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>

#include <csignal>

#include "UpdaterFixture.h"
#include "schedule/RunLock.h"
#include "update/cli/LastRunLog.h"

extern char** environ;

namespace orbitrove::update::testing {
namespace cli_interruption_test {

// This file's runs of the updater, as a suite of their own.
using InterruptionRun = UpdaterFixture;

constexpr int kEventLimitMs = 30'000;  // how long a test waits for an event before failing

// Files closed after writing in a folder, watched from construction on so no event is missed.
class WriteWatch {
public:
    explicit WriteWatch(const stdfs::path& folder) : fd_(::inotify_init1(IN_CLOEXEC)) {
        EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE), 0);
    }
    ~WriteWatch() { ::close(fd_); }
    // Until a file whose name contains part was written; false when none came in time.
    bool wait(const std::string& part) const {
        alignas(inotify_event) char buffer[4096];
        pollfd ready{fd_, POLLIN, 0};
        while (::poll(&ready, 1, kEventLimitMs) == 1) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && std::string(event->name).find(part) != std::string::npos)
                    return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

private:
    int fd_;
};

// orbitrove-update started as a process of its own on the fixture's store, stderr piped here.
class Program {
public:
    Program(const stdfs::path& config, std::vector<std::string> args) {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        args.insert(args.begin(), ORBITROVE_UPDATE_TOOL);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> env{"XDG_CONFIG_HOME=" + config.string(), "XDG_CONFIG_DIRS=" + config.string() + "-dirs",
                                     "DBUS_SESSION_BUS_ADDRESS=unix:path=" + config.string() + "/no-bus"};
        for (char** entry = environ; *entry; ++entry)
            if (std::string(*entry).rfind("XDG_CONFIG_", 0) != 0 && std::string(*entry).rfind("DBUS_", 0) != 0)
                env.push_back(*entry);
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        err_ = ::fdopen(fds[0], "r");
    }
    ~Program() {
        if (err_)
            std::fclose(err_);
    }
    std::string line() {
        char text[4096] = {};
        return std::fgets(text, sizeof text, err_) ? text : "";
    }
    void signal(int number) const { ::kill(pid_, number); }
    // The exit status (-1 for a signal's end) and the rest of stderr.
    int wait(std::string& rest) {
        for (std::string next; !(next = line()).empty();)
            rest += next;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* err_ = nullptr;
};

class Interruption : public UpdaterFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        UpdaterFixture::SetUp();
        // The program's store is this test's: XDG_CONFIG_HOME/orbitrove/registry.
        config_ = store_.dir() / "config";
        stdfs::create_directories(config_ / "orbitrove");
        stdfs::create_directory_symlink(store_.locations().currentUser.parent_path(), config_ / "orbitrove" / "registry");
        lockPath_ = schedule::LockPathBeside(store_.locations().currentUser.string());
        WriteFile(downloads_ / "comet.cat", "old comets\n");
        // The flag ends the transfer at once; this only bounds one that missed it.
        store_.setDword(std::string(kUpdaterKey), "LowSpeedSeconds", 5);
    }
    std::vector<std::string> args() const { return {"comet", "--ca-file", certificates_.caFile.string()}; }

    stdfs::path config_;
    std::string lockPath_;
};

TEST_P(Interruption, MidTransferEndsTheRunCleanly) {
    WriteFile(https_->folder() / "big", std::string(1 << 20, 'c'));
    https_->setRoutes(R"({"/c": {"file": "big", "stall": 4096}})");
    setSource(catalog::Kind::Comet, https_->url("/c"));

    // The server logs the request just before it sends the first bytes.
    const WriteWatch served(https_->folder());
    Program program(config_, args());
    ASSERT_TRUE(served.wait("requests.log")) << "the program never asked the server";
    program.signal(GetParam());
    std::string rest;
    const int status = program.wait(rest);
    EXPECT_EQ(status, 1) << rest;
    EXPECT_NE(rest.find("orbitrove-update: interrupted\n"), std::string::npos) << rest;
    EXPECT_EQ(strayFiles(), std::vector<std::string>{});
    EXPECT_EQ(ReadFile(downloads_ / "comet.cat"), "old comets\n");
    EXPECT_NO_THROW(schedule::RunLock::Take(lockPath_, schedule::WhenBusy::Fail)) << "the lock is free";
}

TEST_P(Interruption, WhileWaitingForTheLockEndsTheWait) {
    setSource(catalog::Kind::Comet, https_->url("/c"));
    auto holder = schedule::RunLock::Take(lockPath_, schedule::WhenBusy::Fail);
    Program program(config_, args());
    EXPECT_NE(program.line().find("another run is in progress"), std::string::npos);
    program.signal(GetParam());
    std::string rest;
    EXPECT_EQ(program.wait(rest), 1) << rest;
    EXPECT_EQ(rest, "orbitrove-update: interrupted\n");
    EXPECT_EQ(https_->requests().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Signals, Interruption, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT"); });

TEST_F(InterruptionRun, ALockHeldPastTheBoundIsGivenUpOn) {
    setSource(catalog::Kind::Comet, https_->url("/c"));
    auto holder = schedule::RunLock::Take(schedule::LockPathBeside(store_.locations().currentUser.string()),
                                          schedule::WhenBusy::Fail);
    std::string error;
    const auto options = cli::ParseOptions({"comet"}, error);
    cli::RunServices services;
    services.lockWait = std::chrono::milliseconds(0);
    std::ostringstream out, err;
    EXPECT_EQ(cli::Run(*options, {store_.locations(), {}}, out, err, false, services), 1);
    EXPECT_NE(err.str().find("orbitrove-update: another run (process " + std::to_string(::getpid()) +
                             ") has held the lock since "),
              std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("; giving up"), std::string::npos) << err.str();
    EXPECT_EQ(https_->requests().size(), 0u);
}

// SIGTERM in the timer run's start delay (systemd stopping the service before it fetched) ends
// the run as any interruption does, and the log keeps it as interrupted: no fetch, exit 1.
TEST_F(InterruptionRun, SigtermDuringTheStartDelayIsAnInterruptedRun) {
    setSource(catalog::Kind::Comet, https_->url("/c"));
    std::string error;
    const auto options = cli::ParseOptions({"comet", "--from-timer"}, error);
    cli::RunServices services;
    services.random = [](std::chrono::seconds) { return std::chrono::seconds(200); };
    services.sleep = [](std::chrono::seconds) { ::raise(SIGTERM); };
    std::ostringstream out, err;
    EXPECT_EQ(cli::Run(*options, {store_.locations(), {}}, out, err, false, services), 1);
    EXPECT_EQ(err.str(), "orbitrove-update: interrupted\n");
    EXPECT_EQ(https_->requests().size(), 0u);
    const std::string log = ReadFile(cli::LastRunLogPath(store_.locations()));
    EXPECT_NE(log.find(": exit status 1, interrupted (SIGTERM or Ctrl-C) before it finished\n"), std::string::npos) << log;
    EXPECT_NE(log.find("orbitrove-update: interrupted\n"), std::string::npos) << log;
}

}  // namespace cli_interruption_test
}  // namespace orbitrove::update::testing
