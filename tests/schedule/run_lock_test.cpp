// The run lock through its header, the same on every platform (the Windows build runs it under
// Wine). Two Takes in one process stand for two runs: each opens the file anew, and both
// platforms' locks belong to the open file, not the process. run_lock_posix_test.cpp holds
// what needs other processes, links and FIFOs; tests/windows/run_lock_test.cpp the Windows side.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "FileContents.h"
#include "TempFolder.h"
#include "schedule/RunLock.h"

namespace run_lock_test {

using namespace orbitrove::schedule;
namespace stdfs = std::filesystem;
using orbitrove::testing::ReadFile;
using orbitrove::testing::WriteFile;

std::string Utf8(const stdfs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// The process id as the holder's note and the waiting runs' message give it.
// (MinGW's unistd.h declares getpid too.)
std::string ThisProcess() { return std::to_string(::getpid()); }

// A folder whose name is not ASCII, so that on Windows the path has to reach the system as UTF-16.
class RunLockTest : public ::testing::Test {
protected:
    void SetUp() override { stdfs::create_directory(dir); }

    orbitrove::testing::TempFolder folder;
    stdfs::path dir = folder.dir() / u8"run_lock_é漢";
    stdfs::path file = dir / "orbitrove-update.lock";
    std::string path = Utf8(file);
};

TEST_F(RunLockTest, ASecondRunIsTurnedAwayUntilTheFirstReleases) {
    RunLock first = RunLock::Take(path, WhenBusy::Fail);
    try {
        RunLock::Take(path, WhenBusy::Fail);
        ADD_FAILURE() << "took a lock another run holds";
    } catch (const RunLockBusy& busy) {
        EXPECT_EQ(std::string(busy.what()).find("Another orbitrove-update run is in progress (it holds " + path), 0u)
            << busy.what();
    }
    first.release();
    EXPECT_NO_THROW(RunLock::Take(path, WhenBusy::Fail));
}

// The note is read through another handle while the lock is held, as a waiting run reads it.
TEST_F(RunLockTest, TheHoldersNoteNamesItsProcessWhileItHoldsTheLock) {
    RunLock lock = RunLock::Take(path, WhenBusy::Fail);
    const std::string note = ReadFile(file);
    EXPECT_EQ(note.find(ThisProcess() + " 20"), 0u) << note;
}

// A run that hangs or was stopped keeps its lock: the next one waits only so long, then says
// which process holds it and since when. A signal's flag ends the wait at once.
TEST_F(RunLockTest, AWaitEndsAtItsBoundNamingTheHolderOrWhenInterrupted) {
    RunLock holder = RunLock::Take(path, WhenBusy::Fail);
    int waits = 0;
    try {
        RunLock::Take(path, WhenBusy::Wait, [&] { ++waits; }, LockWait{std::chrono::milliseconds(0)});
        ADD_FAILURE() << "took a lock another run holds";
    } catch (const RunLockGaveUp& gaveUp) {
        const std::string text = gaveUp.what();
        EXPECT_EQ(text.find("another run (process " + ThisProcess() + ") has held the lock since 20"), 0u) << text;
        EXPECT_NE(text.find("Z; giving up (" + path + ")"), std::string::npos) << text;
    }
    EXPECT_EQ(waits, 1);

    const std::atomic<bool> interrupted{true};
    EXPECT_THROW(RunLock::Take(path, WhenBusy::Wait, {},
                               LockWait{std::chrono::hours(1), std::chrono::hours(1), &interrupted}),
                 RunLockInterrupted);

    holder.release();
    EXPECT_NO_THROW(RunLock::Take(path, WhenBusy::Wait, {}, LockWait{std::chrono::milliseconds(0)}));
}

TEST_F(RunLockTest, AWaitingRunStartsWhenTheFirstEnds) {
    RunLock first = RunLock::Take(path, WhenBusy::Fail);
    std::promise<void> waiting;
    auto second = std::async(std::launch::async, [&] {
        RunLock lock = RunLock::Take(path, WhenBusy::Wait, [&] { waiting.set_value(); },
                                     LockWait{std::chrono::minutes(5), std::chrono::milliseconds(5)});
        return std::string("taken");
    });
    waiting.get_future().wait();  // the second run found the lock held
    first.release();
    EXPECT_EQ(second.get(), "taken");
}

TEST_F(RunLockTest, ALockFileThatCannotBeOpenedIsAClearError) {
    const std::string missing = Utf8(dir / "absent" / "orbitrove-update.lock");
    try {
        RunLock::Take(missing, WhenBusy::Wait);
        ADD_FAILURE() << "took a lock in a missing folder";
    } catch (const RunLockError& error) {
        const std::string opening = "Cannot open the lock file " + missing + ": ";
        EXPECT_EQ(std::string(error.what()).find(opening), 0u) << error.what();
        EXPECT_GT(std::string(error.what()).size(), opening.size()) << "the system's reason follows";
    }
}

// A folder at the lock's name is refused and left as it is. A hard link is locked but not
// rewritten, so the other name's file keeps its bytes.
TEST_F(RunLockTest, APlantedNameIsNeverWrittenThrough) {
    stdfs::create_directory(file);
    try {
        RunLock::Take(path, WhenBusy::Fail);
        ADD_FAILURE() << "took a lock on a folder";
    } catch (const RunLockError& error) {
        EXPECT_EQ(std::string(error.what()).find("Cannot open the lock file " + path + ": "), 0u) << error.what();
    }
    EXPECT_TRUE(stdfs::is_directory(file));
    stdfs::remove(file);

    const stdfs::path victim = dir / "victim";
    WriteFile(victim, "keep\n");
    stdfs::create_hard_link(victim, file);
    {
        RunLock lock = RunLock::Take(path, WhenBusy::Fail);
        EXPECT_THROW(RunLock::Take(path, WhenBusy::Fail), RunLockBusy);
    }
    EXPECT_EQ(ReadFile(victim), "keep\n");
}

}  // namespace run_lock_test
