// A call of Wine's programs is bounded: a `wine` that never ends (as one does on a stopped
// wineserver) is ended by the deadline or by the interruption flag, together with what it
// started; a stand-in `wine` script plays it, no Wine needed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "FileContents.h"
#include "TempStore.h"
#include "settings/posix/WineTool.h"

namespace orbitrove::settings {
namespace wine_tool_test {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempStore;

// The script tells fd 9 it started, then waits for a child of its own that never ends: both
// keep fd 9 open, so its reading end sees the end of the stream only once both are gone.
const std::string kHangingWine = "#!/bin/sh\necho started >&9\nsleep 600 &\nwait\n";

stdfs::path Script(const stdfs::path& folder, const std::string& text) {
    const stdfs::path file = folder / "wine";
    testing::WriteFile(file, text);
    stdfs::permissions(file, stdfs::perms::owner_all);
    return file;
}

// A pipe whose writing end the stand-in inherits as fd 9.
class StartedPipe {
public:
    StartedPipe() {
        EXPECT_EQ(::fcntl(9, F_GETFD), -1) << "fd 9 is taken in the test process";
        EXPECT_EQ(::pipe2(fds_, O_CLOEXEC), 0);
        EXPECT_EQ(::dup2(fds_[1], 9), 9);
    }
    ~StartedPipe() { ::close(fds_[0]); }
    std::string readSome() const {
        char text[64];
        const ssize_t got = ::read(fds_[0], text, sizeof text);
        return got > 0 ? std::string(text, static_cast<std::size_t>(got)) : std::string();
    }
    // After our own writing ends are closed: whether every process holding one is gone,
    // looked at for up to ten seconds.
    bool everyHolderEnded() {
        ::close(9);
        ::close(fds_[1]);
        for (const auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
            pollfd entry{fds_[0], POLLIN, 0};
            if (::poll(&entry, 1, 10000) <= 0)
                return false;
            char text[64];
            if (::read(fds_[0], text, sizeof text) == 0)
                return true;
        }
        return false;
    }

private:
    int fds_[2] = {-1, -1};
};

TEST(WineTool, ACallThatAnswersGivesItsStatusAndOutputWithThePrefixSet) {
    TempStore store;
    WineCalls calls;
    calls.program = Script(store.dir(), "#!/bin/sh\necho \"$WINEPREFIX|$WINEDEBUG|$*\"\nexit 3\n").string();
    const WineToolResult result = RunWineTool(store.dir() / "prefix", {"reg", "query", "HKCU\\x"}, calls);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.ended, "");
    EXPECT_EQ(result.output, (store.dir() / "prefix").string() + "|-all|reg query HKCU\\x\n");

    calls.program = (store.dir() / "no-such-wine").string();
    const WineToolResult missing = RunWineTool(store.dir() / "prefix", {"reg"}, calls);
    EXPECT_EQ(missing.exitCode, -1);
    EXPECT_EQ(missing.ended.rfind("cannot be started: ", 0), 0u) << missing.ended;
}

// The deadline covers the whole call; what the call started goes with it.
TEST(WineTool, ACallThatNeverEndsIsEndedWithWhatItStartedAtTheDeadline) {
    TempStore store;
    StartedPipe pipe;
    WineCalls calls;
    calls.program = Script(store.dir(), kHangingWine).string();
    calls.deadline = 1500ms;
    std::string started;
    std::thread watch([&] { started = pipe.readSome(); });
    const WineToolResult result = RunWineTool(store.dir(), {"reg", "export"}, calls);
    watch.join();
    EXPECT_EQ(started, "started\n");
    EXPECT_EQ(result.exitCode, -1);
    EXPECT_EQ(result.ended.rfind("did not finish within 1.5 s (the prefix's wineserver may be stopped", 0), 0u)
        << result.ended;
    EXPECT_TRUE(pipe.everyHolderEnded()) << "the call's own child outlived it";
}

// A signal sets the flag while the call waits: the call ends at once, long before its deadline.
TEST(WineTool, TheInterruptionFlagEndsACallInProgress) {
    TempStore store;
    StartedPipe pipe;
    std::atomic<bool> interrupted{false};
    WineCalls calls;
    calls.program = Script(store.dir(), kHangingWine).string();
    calls.deadline = 10min;
    calls.interrupted = &interrupted;
    std::thread signal([&] {
        if (pipe.readSome().rfind("started", 0) == 0)
            interrupted = true;
    });
    const WineToolResult result = RunWineTool(store.dir(), {"reg", "export"}, calls);
    signal.join();
    EXPECT_EQ(result.ended, "was interrupted");
    EXPECT_TRUE(pipe.everyHolderEnded()) << "the call's own child outlived it";
    // Once set, no call starts at all.
    EXPECT_EQ(RunWineTool(store.dir(), {"reg"}, calls).ended, "was interrupted");
}

}  // namespace wine_tool_test
}  // namespace orbitrove::settings
