// What only Windows does: a catalogue another program holds open cannot be replaced, so the
// replace is refused whole and the old file kept. The staging writer's other cases run on
// Windows too, from tests/fs/staging_file_test.cpp. The path carries letters outside ASCII so
// that it has to reach the API as UTF-16.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "fs/Files.h"
#include "fs/Paths.h"
#include "fs/StagingFile.h"
#include "text/windows/Utf16.h"

namespace {

using orbitrove::fs::FileError;
using orbitrove::fs::JoinPath;
using orbitrove::fs::StagingFile;
using orbitrove::text::Utf8FromWide;
using orbitrove::text::WideFromUtf8;

class WindowsFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH + 1];
        ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
        dir_ = Utf8FromWide(std::wstring(temp) + L"files_\u00e9\u6f22_" + std::to_wstring(GetCurrentProcessId()));
        ASSERT_TRUE(CreateDirectoryW(Wide(dir_).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        target_ = JoinPath(dir_, "c\u00f6mets.dat");
    }
    void TearDown() override {
        for (const auto& entry : orbitrove::fs::ListFolder(dir_))
            DeleteFileW(Wide(JoinPath(dir_, entry.name)).c_str());
        RemoveDirectoryW(Wide(dir_).c_str());
    }

    static std::wstring Wide(const std::string& path) { return WideFromUtf8(path).value(); }

    static void Write(const std::string& path, const std::string& bytes) {
        const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD done = 0;
        WriteFile(file, bytes.data(), DWORD(bytes.size()), &done, nullptr);
        CloseHandle(file);
    }
    static std::string Read(const std::string& path) {
        const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return "<missing>";
        char buffer[256];
        DWORD got = 0;
        ReadFile(file, buffer, sizeof buffer, &got, nullptr);
        CloseHandle(file);
        return std::string(buffer, got);
    }
    std::size_t FilesInFolder() const { return orbitrove::fs::ListFolder(dir_).size() - 2; }  // "." and ".."

    std::string dir_;
    std::string target_;
};

// SkyMap Pro reads its catalogue with a handle that lets nobody replace the file.
TEST_F(WindowsFilesTest, ACatalogueHeldOpenIsRefusedAsInUseAndKept) {
    Write(target_, "old");
    const HANDLE reader =
        CreateFileW(Wide(target_).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    try {
        StagingFile staging = StagingFile::NewBeside(dir_, "c\u00f6mets.dat");
        staging.write("new catalogue");
        staging.commitTo(target_);
        ADD_FAILURE() << "replaced a file held open";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find("the catalogue is in use (is SkyMap Pro running?)"), std::string::npos)
            << error.what();
    }
    CloseHandle(reader);
    EXPECT_EQ(Read(target_), "old");
    EXPECT_EQ(FilesInFolder(), 1u);  // no staging file left
}

}  // namespace
