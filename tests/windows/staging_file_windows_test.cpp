// The file layer on Windows: a catalogue replaced in one step, or refused whole while another
// program holds it open, and what a killed run left swept. Paths carry letters outside ASCII
// so that they have to reach the API as UTF-16.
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

TEST_F(WindowsFilesTest, StagingFileReplacesTheCatalogueInOneStep) {
    Write(target_, "old");
    {
        StagingFile staging(dir_, "c\u00f6mets.dat");
        EXPECT_EQ(staging.path().rfind(JoinPath(dir_, ".c\u00f6mets.dat."), 0), 0u) << staging.path();
        staging.write("new catalogue");
        EXPECT_EQ(Read(target_), "old");
        staging.commitTo(target_);
    }
    EXPECT_EQ(Read(target_), "new catalogue");
    EXPECT_EQ(FilesInFolder(), 1u);
    EXPECT_EQ(orbitrove::fs::RegularFileSize(target_), 13u);
    EXPECT_FALSE(orbitrove::fs::RegularFileSize(dir_));
    EXPECT_TRUE(orbitrove::fs::IsExistingDirectory(dir_));
}

// SkyMap Pro reads its catalogue with a handle that lets nobody replace the file.
TEST_F(WindowsFilesTest, ACatalogueHeldOpenIsRefusedAsInUseAndKept) {
    Write(target_, "old");
    const HANDLE reader =
        CreateFileW(Wide(target_).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    try {
        StagingFile staging(dir_, "c\u00f6mets.dat");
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

TEST_F(WindowsFilesTest, AFailedWriteLeavesNoStagingFile) {
    {
        StagingFile staging(dir_, "c\u00f6mets.dat");
        staging.write("part of a catalogue");
    }
    EXPECT_EQ(FilesInFolder(), 0u);
    // A folder under the fixed scratch name is not written into nor removed.
    CreateDirectoryW(Wide(JoinPath(dir_, "tmp")).c_str(), nullptr);
    {
        StagingFile fixed(StagingFile::FixedName{}, JoinPath(dir_, "tmp"));
        EXPECT_THROW(fixed.write("x"), FileError);
    }
    EXPECT_TRUE(orbitrove::fs::IsExistingDirectory(JoinPath(dir_, "tmp")));
    RemoveDirectoryW(Wide(JoinPath(dir_, "tmp")).c_str());
}

TEST_F(WindowsFilesTest, SweepRemovesOnlyOldStagingFilesOfTheTarget) {
    const std::string stale = JoinPath(dir_, ".c\u00f6mets.dat.abc123defg.part");
    const std::string fresh = JoinPath(dir_, ".c\u00f6mets.dat.def456ghij.part");
    const std::string other = JoinPath(dir_, ".other.dat.abc123defg.part");
    for (const std::string& path : {stale, fresh, other})
        Write(path, "x");
    for (const std::string& path : {stale, other}) {
        const HANDLE file = CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        FILETIME old{};
        old.dwHighDateTime = 0x01d00000;  // 2014
        SetFileTime(file, nullptr, nullptr, &old);
        CloseHandle(file);
    }
    EXPECT_EQ(orbitrove::fs::SweepStaleStaging(dir_, "c\u00f6mets.dat", std::chrono::hours(1)), 1u);
    EXPECT_EQ(Read(stale), "<missing>");
    EXPECT_EQ(Read(fresh), "x");
    EXPECT_EQ(Read(other), "x");
}

}  // namespace
