// The run lock where only POSIX systems can arrange it: runs in processes of their own (forked),
// one killed while it holds the lock, what each refusal of a planted name says, and the path
// beside the state. run_lock_test.cpp holds what every platform shares.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "schedule/LockTaking.h"
#include "schedule/RunLock.h"

namespace run_lock_posix_test {

using namespace orbitrove::schedule;
namespace stdfs = std::filesystem;

class RunLockPosixTest : public ::testing::Test {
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
TEST_F(RunLockPosixTest, OfTwoRunsStartedTogetherOneRunsAndOneIsTurnedAway) {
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

TEST_F(RunLockPosixTest, AKilledRunLeavesTheLockFree) {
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

// A link, a FIFO or a folder planted at the lock's name is never written through nor waited on:
// the run fails with a message that says what to remove, and a link's target keeps its bytes.
TEST_F(RunLockPosixTest, APlantedNameIsRefusedAndNothingIsWrittenThroughIt) {
    const stdfs::path victim = dir_ / "victim";
    std::ofstream(victim) << "keep\n";
    struct Planted {
        const char* name;
        std::function<void()> plant;
        std::string refusal;
    };
    for (const Planted& planted : std::vector<Planted>{
             {"link to a file", [&] { stdfs::create_symlink(victim, path_); }, locking::kLockIsALink},
             {"dangling link", [&] { stdfs::create_symlink(dir_ / "made-through-the-link", path_); }, locking::kLockIsALink},
             {"FIFO", [&] { ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0); }, locking::kLockIsNoFile},
             {"folder", [&] { stdfs::create_directory(path_); }, locking::kLockIsNoFile},
         }) {
        SCOPED_TRACE(planted.name);
        planted.plant();
        try {
            RunLock lock = RunLock::Take(path_, WhenBusy::Fail);
            ADD_FAILURE() << "took a lock through it";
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

}  // namespace run_lock_posix_test
