// The run lock where only Windows can arrange it: a path that is not UTF-8, a link made with
// CreateSymbolicLinkW, and the lock's place in the user's local application data. What every
// platform shares is tests/schedule/run_lock_test.cpp.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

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

    std::wstring dir_;
    std::string path_;
};

TEST_F(WindowsRunLockTest, APathThatIsNotUtf8IsAClearError) {
    EXPECT_THROW(RunLock::Take(Utf8FromWide(dir_) + "\\\xff.lock", WhenBusy::Fail), RunLockError);
}

// A link planted at the lock's name is opened as the link, refused, and its target keeps its
// bytes.
TEST_F(WindowsRunLockTest, APlantedLinkIsRefusedAndNothingIsWrittenThroughIt) {
    const std::wstring lock = *WideFromUtf8(path_);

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
