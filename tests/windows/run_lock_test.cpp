// The run lock on Windows. LockFileEx locks belong to a handle, so two Takes in one process
// stand for two runs.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "schedule/LockTaking.h"
#include "schedule/RunLock.h"
#include "text/windows/Utf16.h"

namespace {

using namespace orbitrove::schedule;
using orbitrove::text::Utf8FromWide;
using orbitrove::text::WideFromUtf8;

// A fresh folder under the temporary one, named with letters outside ASCII so that the path
// has to reach the API as UTF-16.
class WindowsRunLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH + 1];
        ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
        dir_ = std::wstring(temp) + L"run_lock_\u00e9\u6f22_" + std::to_wstring(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        path_ = Utf8FromWide(dir_ + L"\\orbitrove-update.lock");
    }
    void TearDown() override {
        DeleteFileW((dir_ + L"\\orbitrove-update.lock").c_str());
        RemoveDirectoryW(dir_.c_str());
    }

    // The file's text read through a handle of its own, as a waiting run reads it.
    std::string FileText() const {
        const HANDLE file = CreateFileW(WideFromUtf8(path_)->c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return "<cannot open>";
        char text[64] = {};
        DWORD got = 0;
        const BOOL read = ReadFile(file, text, sizeof text - 1, &got, nullptr);
        CloseHandle(file);
        return read ? std::string(text, got) : "<cannot read>";
    }

    std::wstring dir_;
    std::string path_;
};

TEST_F(WindowsRunLockTest, ASecondRunIsTurnedAwayUntilTheFirstReleases) {
    RunLock first = RunLock::Take(path_, WhenBusy::Fail);
    try {
        RunLock::Take(path_, WhenBusy::Fail);
        ADD_FAILURE() << "took a lock another handle holds";
    } catch (const RunLockBusy& busy) {
        EXPECT_EQ(std::string(busy.what()).find("Another orbitrove-update run is in progress (it holds " + path_), 0u)
            << busy.what();
    }
    first.release();
    EXPECT_NO_THROW(RunLock::Take(path_, WhenBusy::Fail));
}

// Windows' locks keep other handles from reading a locked range, so the note must lie outside it.
TEST_F(WindowsRunLockTest, TheHoldersNoteCanBeReadWhileItHoldsTheLock) {
    RunLock lock = RunLock::Take(path_, WhenBusy::Fail);
    EXPECT_EQ(FileText().find(std::to_string(GetCurrentProcessId()) + " 20"), 0u) << FileText();
}

TEST_F(WindowsRunLockTest, AWaitEndsAtItsBoundNamingTheHolderOrWhenInterrupted) {
    RunLock holder = RunLock::Take(path_, WhenBusy::Fail);
    int waits = 0;
    try {
        RunLock::Take(path_, WhenBusy::Wait, [&] { ++waits; }, LockWait{std::chrono::milliseconds(0)});
        ADD_FAILURE() << "took a lock another handle holds";
    } catch (const RunLockGaveUp& gaveUp) {
        const std::string text = gaveUp.what();
        const std::string named =
            "another run (process " + std::to_string(GetCurrentProcessId()) + ") has held the lock since 20";
        EXPECT_EQ(text.find(named), 0u) << text;
        EXPECT_NE(text.find("Z; giving up (" + path_ + ")"), std::string::npos) << text;
    }
    EXPECT_EQ(waits, 1);

    const std::atomic<bool> interrupted{true};
    EXPECT_THROW(RunLock::Take(path_, WhenBusy::Wait, {},
                               LockWait{std::chrono::hours(1), std::chrono::hours(1), &interrupted}),
                 RunLockInterrupted);
}

TEST_F(WindowsRunLockTest, AWaitingRunStartsWhenTheFirstEnds) {
    RunLock first = RunLock::Take(path_, WhenBusy::Fail);
    std::promise<void> waiting;
    auto second = std::async(std::launch::async, [&] {
        RunLock lock = RunLock::Take(path_, WhenBusy::Wait, [&] { waiting.set_value(); },
                                     LockWait{std::chrono::minutes(5), std::chrono::milliseconds(5)});
        return std::string("taken");
    });
    waiting.get_future().wait();  // the second run found the lock held
    first.release();
    EXPECT_EQ(second.get(), "taken");
}

TEST_F(WindowsRunLockTest, AFileThatCannotBeOpenedIsAClearError) {
    const std::string missing = Utf8FromWide(dir_) + "\\absent\\orbitrove-update.lock";
    try {
        RunLock::Take(missing, WhenBusy::Wait);
        ADD_FAILURE() << "took a lock in a missing folder";
    } catch (const RunLockError& error) {
        EXPECT_EQ(std::string(error.what()).find("Cannot open the lock file " + missing + ": "), 0u) << error.what();
        EXPECT_GT(std::string(error.what()).size(), ("Cannot open the lock file " + missing + ": ").size());
    }
    EXPECT_THROW(RunLock::Take(Utf8FromWide(dir_) + "\\\xff.lock", WhenBusy::Fail), RunLockError);
}

// A link planted at the lock's name is opened as the link, refused, and its target keeps its
// bytes; a folder there is refused too.
TEST_F(WindowsRunLockTest, APlantedNameIsRefusedAndNothingIsWrittenThroughIt) {
    const std::wstring lock = *WideFromUtf8(path_);
    ASSERT_TRUE(CreateDirectoryW(lock.c_str(), nullptr));
    EXPECT_THROW(RunLock::Take(path_, WhenBusy::Fail), RunLockError);
    RemoveDirectoryW(lock.c_str());

    const std::wstring victim = dir_ + L"\\victim";
    const HANDLE file = CreateFileW(victim.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "keep\n", 5, &written, nullptr);
    CloseHandle(file);
    struct RemoveAfter {
        std::wstring file;
        ~RemoveAfter() { DeleteFileW(file.c_str()); }
    } removeVictim{victim};
    // Wine 8 answers success without making a link: only a name that is one is tried.
    const bool made = CreateSymbolicLinkW(lock.c_str(), victim.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const DWORD attributes = GetFileAttributesW(lock.c_str());
    if (!made || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        DeleteFileW(lock.c_str());
        GTEST_SKIP() << "this system makes no symbolic link here";
    }
    try {
        RunLock::Take(path_, WhenBusy::Fail);
        ADD_FAILURE() << "took a lock through a link";
    } catch (const RunLockError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open the lock file " + path_ + ": " + locking::kLockIsALink);
    }
    DeleteFileW(lock.c_str());
    char text[16] = {};
    DWORD got = 0;
    const HANDLE read = CreateFileW(victim.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ReadFile(read, text, sizeof text, &got, nullptr);
    CloseHandle(read);
    EXPECT_EQ(std::string(text, got), "keep\n");
}

TEST(DefaultLockPath, InTheUsersLocalApplicationData) {
    const std::string path = DefaultLockPath("ignored");
    const char* local = std::getenv("LOCALAPPDATA");
    ASSERT_NE(local, nullptr);
    const std::string expected = std::string(local) + "\\Orbitrove\\orbitrove-update.lock";
    EXPECT_EQ(CompareStringOrdinal(WideFromUtf8(path)->c_str(), -1, WideFromUtf8(expected)->c_str(), -1, TRUE),
              CSTR_EQUAL)
        << path << " / " << expected;
    const DWORD folder = GetFileAttributesW(WideFromUtf8(std::string(local) + "\\Orbitrove")->c_str());
    EXPECT_TRUE(folder != INVALID_FILE_ATTRIBUTES && (folder & FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_NO_THROW(RunLock::Take(path, WhenBusy::Fail));
}

}  // namespace
