// The staging writer: a new file replaces its target whole or not at all, and whatever fails,
// nothing of ours is left beside it while names planted by others are left alone. Built for
// every platform (the Windows build runs it under Wine); staging_file_posix_test.cpp holds
// what only POSIX systems can arrange (permissions, links, FIFOs, a full disk).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FileContents.h"
#include "TempFolder.h"
#include "fs/Files.h"
#include "fs/StagingFile.h"

namespace staging_file_test {

namespace stdfs = std::filesystem;
using orbitrove::fs::FileError;
using orbitrove::fs::StagingFile;
using orbitrove::testing::ReadFile;
using orbitrove::testing::WriteFile;

// The file layer takes UTF-8 paths on every platform; a narrow path on Windows is not UTF-8.
std::string Utf8(const stdfs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}
stdfs::path FromUtf8(const std::string& path) { return std::u8string(path.begin(), path.end()); }

std::vector<std::string> Names(const stdfs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(dir))
        names.push_back(Utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
    return bytes;
}

// A folder whose name is not ASCII, so that on Windows every call has to reach the system as UTF-16.
class StagingFileTest : public ::testing::Test {
protected:
    void SetUp() override { stdfs::create_directory(dir); }

    orbitrove::testing::TempFolder folder;
    stdfs::path dir = folder.dir() / u8"Kometen Ångström 彗星";
    std::string target = Utf8(dir / "comet.cat");
};

TEST_F(StagingFileTest, FreshNameBesideTheTargetReplacesItWhole) {
    WriteFile(FromUtf8(target), "old");
    const std::string body = Pattern((3u << 20) + 12345);  // several gathered pieces and a rest
    {
        StagingFile file = StagingFile::NewBeside(Utf8(dir), "comet.cat");
        const std::string name = Utf8(FromUtf8(file.path()).filename());
        EXPECT_EQ(name.rfind(".comet.cat.", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 5), ".part") << name;
        for (std::size_t at = 0; at < body.size(); at += 16384)
            file.write(body.substr(at, 16384));
        EXPECT_EQ(file.size(), body.size());
        EXPECT_EQ(ReadFile(FromUtf8(target)), "old");  // untouched until the commit
        file.commitTo(target);
    }
    EXPECT_TRUE(ReadFile(FromUtf8(target)) == body);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"comet.cat"});
    EXPECT_EQ(orbitrove::fs::RegularFileSize(target), body.size());
    EXPECT_FALSE(orbitrove::fs::RegularFileSize(Utf8(dir)));
    EXPECT_TRUE(orbitrove::fs::IsExistingDirectory(Utf8(dir)));
}

// Every way out without a commit leaves the old file and no staging file.
TEST_F(StagingFileTest, AnyFailureLeavesTheOldFileAndNoStagingFile) {
    struct Case {
        const char* name;
        std::function<void(StagingFile&)> act;
    };
    const Case cases[] = {
        {"abandoned after writing", [](StagingFile& f) { f.write(Pattern(2u << 20)); }},
        {"closed but not committed", [](StagingFile& f) { f.write("new"); f.close(); }},
        {"the growth's watcher refuses the bytes",
         [](StagingFile& f) {
             f.onGrowth([](std::uint64_t) { throw std::runtime_error("refused"); });
             EXPECT_THROW(f.write(Pattern(1u << 20)), std::runtime_error);
         }},
        {"the target's name is a folder", [&](StagingFile& f) {
             stdfs::remove(FromUtf8(target));
             stdfs::create_directories(dir / "comet.cat" / "inside");
             f.write("new");
             EXPECT_THROW(f.commitTo(target), FileError);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stdfs::remove_all(FromUtf8(target));
        WriteFile(FromUtf8(target), "old");
        {
            StagingFile file = StagingFile::NewBeside(Utf8(dir), "comet.cat");
            c.act(file);
        }
        EXPECT_EQ(Names(dir), std::vector<std::string>{"comet.cat"});
        if (stdfs::is_regular_file(FromUtf8(target))) {
            EXPECT_EQ(ReadFile(FromUtf8(target)), "old");
        }
    }
}

// Everything read back from what growth announced. Small pieces wait in the gathered bytes until
// a large one (written at once) or the close; the reader still reads after the close.
TEST_F(StagingFileTest, AReaderFollowsWhatGrowthAnnouncesEvenAfterTheClose) {
    const std::string body = Pattern((2u << 20) + 777);
    StagingFile file = StagingFile::NewBeside(Utf8(dir), "comet.cat");
    orbitrove::fs::NativeFile reader = file.openReader();
    std::vector<std::uint64_t> sizes;
    file.onGrowth([&](std::uint64_t bytesInFile) { sizes.push_back(bytesInFile); });
    std::string seen;
    const auto readAll = [&] {
        char buffer[65536];
        while (const std::size_t got = reader.read(buffer, sizeof buffer))
            seen.append(buffer, got);
    };

    file.write(body.substr(0, 100));
    EXPECT_TRUE(sizes.empty());
    file.write(body.substr(100, 1u << 20));
    EXPECT_EQ(sizes, (std::vector<std::uint64_t>{100, 100 + (1u << 20)}));
    readAll();
    EXPECT_EQ(seen.size(), sizes.back());
    file.write(body.substr(seen.size()));
    file.close();
    EXPECT_EQ(sizes.back(), body.size());
    readAll();
    EXPECT_TRUE(seen == body);
    file.commitTo(target);
    EXPECT_EQ(ReadFile(FromUtf8(target)), body);
}

// The applet's "tmp": opened only when the body starts, an old one of ours emptied and reused,
// and a folder planted under its name neither written into nor removed.
TEST_F(StagingFileTest, FixedNameIsOpenedLateAndOnlyEverARegularFile) {
    const stdfs::path scratch = dir / "tmp";
    {
        StagingFile untouched = StagingFile::AtScratchName(Utf8(scratch));
    }
    EXPECT_FALSE(stdfs::exists(scratch));

    WriteFile(scratch, "a longer leftover of an earlier run");
    {
        StagingFile file = StagingFile::AtScratchName(Utf8(scratch));
        file.write("new");
        file.commitTo(target);
    }
    EXPECT_EQ(ReadFile(FromUtf8(target)), "new");
    EXPECT_FALSE(stdfs::exists(scratch));

    {
        StagingFile empty = StagingFile::AtScratchName(Utf8(scratch));
        empty.commitTo(target);  // an empty body is an empty file
    }
    EXPECT_EQ(ReadFile(FromUtf8(target)), "");

    stdfs::create_directories(scratch / "inside");
    {
        StagingFile file = StagingFile::AtScratchName(Utf8(scratch));
        EXPECT_THROW(file.write("server's bytes"), FileError);
    }
    EXPECT_TRUE(stdfs::is_directory(scratch / "inside"));  // not ours: left
}

// A file another writer filled (the FTP client's ASTORB.tmp) is renamed in or removed.
TEST_F(StagingFileTest, FileFilledElsewhereIsCommittedOrRemoved) {
    const stdfs::path scratch = dir / "ASTORB.tmp";
    WriteFile(scratch, "partial");
    { StagingFile failed = StagingFile::FilledByAnother(Utf8(scratch)); }
    EXPECT_FALSE(stdfs::exists(scratch));

    stdfs::create_directories(scratch / "inside");
    { StagingFile planted = StagingFile::FilledByAnother(Utf8(scratch)); }
    EXPECT_TRUE(stdfs::is_directory(scratch / "inside"));
    stdfs::remove_all(scratch);

    WriteFile(scratch, "orbits");
    {
        StagingFile whole = StagingFile::FilledByAnother(Utf8(scratch));
        whole.commitTo(Utf8(dir / "ASTORB.DAT"));
    }
    EXPECT_EQ(ReadFile(dir / "ASTORB.DAT"), "orbits");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"ASTORB.DAT"});
}

// What a killed run left: only its own old regular staging files go.
TEST_F(StagingFileTest, SweepRemovesOnlyOldStagingFilesOfThatTarget) {
    struct Entry {
        const char* name;
        bool isOld;
        bool removed;
    };
    const Entry entries[] = {
        {".comet.cat.k3x9q0a1zz.part", true, true},
        // Names the writer never makes, however close.
        {".comet.cat.OLD.part", true, false},
        {".comet.cat.k3x9q0a1z.part", true, false},
        {".comet.cat.k3x9q0a1zz0.part", true, false},
        {".comet.cat.k3x9-0a1zz.part", true, false},
        {".comet.cat.fresh12345.part", false, false},
        {".comet.cat..part", true, false},
        {".comet.cat.a.b.part", true, false},
        {".comet.cat.k3x9q0a1zz.partial", true, false},
        {".tle.txt.k3x9q0a1zz.part", true, false},
        {"comet.cat", true, false},
        {"comet.cat.k3x9q0a1zz.part", true, false},
    };
    for (const Entry& e : entries) {
        WriteFile(dir / e.name, "left by a killed run");
        if (e.isOld)
            stdfs::last_write_time(dir / e.name, stdfs::file_time_type::clock::now() - std::chrono::hours(3));
    }
    EXPECT_EQ(orbitrove::fs::SweepStaleStaging(Utf8(dir), "comet.cat", std::chrono::hours(1)), 1u);
    for (const Entry& e : entries)
        EXPECT_EQ(stdfs::exists(dir / e.name), !e.removed) << e.name;
    EXPECT_EQ(orbitrove::fs::SweepStaleStaging(Utf8(dir / "missing"), "comet.cat", std::chrono::hours(1)), 0u);
}

}  // namespace staging_file_test
