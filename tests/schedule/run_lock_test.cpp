#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "schedule/LockTaking.h"
#include "schedule/RunLock.h"

namespace {

using namespace orbitrove::schedule;
namespace stdfs = std::filesystem;

class RunLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = stdfs::path(::testing::TempDir()) / ("run_lock_" + std::to_string(getpid()));
        stdfs::create_directories(dir_);
        path_ = (dir_ / "orbitrove-update.lock").string();
    }
    void TearDown() override { stdfs::remove_all(dir_); }

    stdfs::path dir_;
    std::string path_;
};

struct Pipe {
    int fds[2];
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void put(char c) const { (void)!::write(fds[1], &c, 1); }
    char get() const {
        char c = 0;
        return ::read(fds[0], &c, 1) == 1 ? c : '\0';
    }
    void closeWrite() {
        ::close(fds[1]);
        fds[1] = -1;
    }
};

int ExitCode(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Two runs started together: one gets the lock, the other learns that a run is in progress.
TEST_F(RunLockTest, OfTwoRunsStartedTogetherOneRunsAndOneIsTurnedAway) {
    Pipe go, results, release;
    pid_t children[2];
    for (pid_t& child : children) {
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            release.closeWrite();  // so that the parent's close is the end of the pipe
            go.get();
            try {
                RunLock lock = RunLock::Take(path_, WhenBusy::Fail);
                results.put('L');
                release.get();  // hold until the parent has seen both answers
                _exit(0);
            } catch (const RunLockBusy& busy) {
                results.put(std::string(busy.what()).find("Another orbitrove-update run is in progress") == 0 ? 'B' : '?');
                _exit(0);
            } catch (...) {
                results.put('E');
                _exit(1);
            }
        }
    }
    go.put('g');
    go.put('g');
    const std::string answers{results.get(), results.get()};
    release.closeWrite();
    EXPECT_TRUE(answers == "LB" || answers == "BL") << answers;
    for (pid_t child : children)
        EXPECT_EQ(ExitCode(child), 0);
}

TEST_F(RunLockTest, AWaitingRunStartsWhenTheFirstEnds) {
    RunLock first = RunLock::Take(path_, WhenBusy::Fail);
    Pipe events;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        first.release();  // the descriptor fork copied; the parent's still holds the lock
        RunLock second = RunLock::Take(path_, WhenBusy::Wait, [&] { events.put('W'); });
        events.put('L');
        _exit(0);
    }
    EXPECT_EQ(events.get(), 'W');  // told to wait while the first run holds the lock
    first.release();
    EXPECT_EQ(events.get(), 'L');
    EXPECT_EQ(ExitCode(child), 0);
}

TEST_F(RunLockTest, AKilledRunLeavesTheLockFree) {
    Pipe locked;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RunLock lock = RunLock::Take(path_, WhenBusy::Fail);
        locked.put('L');
        for (;;)
            ::pause();
    }
    ASSERT_EQ(locked.get(), 'L');
    EXPECT_THROW(RunLock::Take(path_, WhenBusy::Fail), RunLockBusy);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_NO_THROW(RunLock::Take(path_, WhenBusy::Fail));
}

// A run that hangs or was stopped keeps its lock: the next one waits only so long, then says
// which process holds it and since when. A signal's flag ends the wait at once.
TEST_F(RunLockTest, AWaitEndsAtItsBoundOrWhenInterrupted) {
    Pipe locked;
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        RunLock lock = RunLock::Take(path_, WhenBusy::Fail);
        locked.put('L');
        for (;;)
            ::pause();
    }
    ASSERT_EQ(locked.get(), 'L');

    int waits = 0;
    try {
        RunLock::Take(path_, WhenBusy::Wait, [&] { ++waits; }, LockWait{std::chrono::milliseconds(0)});
        ADD_FAILURE() << "took a lock another process holds";
    } catch (const RunLockGaveUp& gaveUp) {
        const std::string text = gaveUp.what();
        const std::string named = "another run (process " + std::to_string(holder) + ") has held the lock since 20";
        EXPECT_EQ(text.find(named), 0u) << text;
        EXPECT_NE(text.find("Z; giving up (" + path_ + ")"), std::string::npos) << text;
    }
    EXPECT_EQ(waits, 1);

    const std::atomic<bool> interrupted{true};
    EXPECT_THROW(RunLock::Take(path_, WhenBusy::Wait, {}, LockWait{std::chrono::hours(1), std::chrono::hours(1), &interrupted}),
                 RunLockInterrupted);

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_NO_THROW(RunLock::Take(path_, WhenBusy::Wait, {}, LockWait{std::chrono::milliseconds(0)}));
}

TEST_F(RunLockTest, TheHolderWritesItsProcessIntoTheFile) {
    RunLock lock = RunLock::Take(path_, WhenBusy::Fail);
    char text[64] = {};
    FILE* file = std::fopen(path_.c_str(), "r");
    ASSERT_NE(file, nullptr);
    (void)!std::fgets(text, sizeof text, file);
    std::fclose(file);
    EXPECT_EQ(std::string(text).find(std::to_string(::getpid()) + " 20"), 0u) << text;
}

TEST_F(RunLockTest, ALockFileThatCannotBeMadeIsAClearError) {
    const std::string missing = (dir_ / "absent" / "orbitrove-update.lock").string();
    try {
        RunLock::Take(missing, WhenBusy::Wait);
        FAIL() << "took a lock in a missing directory";
    } catch (const RunLockError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open the lock file " + missing + ": No such file or directory");
    }
}

// Something planted at the lock's name is never written through nor waited on: the run fails
// with a message that says what to remove, and a link's target keeps its bytes. A hard link is
// locked but not rewritten.
TEST_F(RunLockTest, APlantedNameIsRefusedAndNothingIsWrittenThroughIt) {
    const stdfs::path victim = dir_ / "victim";
    std::ofstream(victim) << "keep\n";
    struct Planted {
        const char* name;
        std::function<void()> plant;
        std::string refusal;  // empty: the lock is taken
    };
    for (const Planted& planted : std::vector<Planted>{
             {"link to a file", [&] { stdfs::create_symlink(victim, path_); }, locking::kLockIsALink},
             {"dangling link", [&] { stdfs::create_symlink(dir_ / "made-through-the-link", path_); }, locking::kLockIsALink},
             {"FIFO", [&] { ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0); }, locking::kLockIsNoFile},
             {"folder", [&] { stdfs::create_directory(path_); }, locking::kLockIsNoFile},
             {"hard link", [&] { stdfs::create_hard_link(victim, path_); }, ""},
         }) {
        SCOPED_TRACE(planted.name);
        planted.plant();
        try {
            RunLock lock = RunLock::Take(path_, WhenBusy::Fail);
            EXPECT_EQ(planted.refusal, "") << "took a lock through it";
        } catch (const RunLockError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot open the lock file " + path_ + ": " + planted.refusal);
        }
        stdfs::remove_all(path_);
        EXPECT_FALSE(stdfs::exists(dir_ / "made-through-the-link"));
    }
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep\n");
}

TEST(LockPathBeside, SameDirectoryAsTheState) {
    EXPECT_EQ(LockPathBeside("/home/u/.config/orbitrove/registry/HKEY_CURRENT_USER.db"),
              "/home/u/.config/orbitrove/registry/orbitrove-update.lock");
    EXPECT_EQ(LockPathBeside("state.db"), "./orbitrove-update.lock");
    EXPECT_EQ(LockPathBeside("/state.db"), "/orbitrove-update.lock");
}

}  // namespace
