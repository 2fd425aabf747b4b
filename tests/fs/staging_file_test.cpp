// The staging writer: a new file replaces its target whole or not at all, and whatever fails,
// nothing of ours is left beside it while names planted by others are left alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FileContents.h"
#include "SmallTmpfs.h"
#include "TempStore.h"
#include "fs/Files.h"
#include "fs/StagingFile.h"

namespace {

namespace stdfs = std::filesystem;
using orbitrove::fs::FileError;
using orbitrove::fs::StagingFile;
using orbitrove::testing::ReadFile;
using orbitrove::testing::WriteFile;

std::vector<std::string> Names(const stdfs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
    return bytes;
}

class StagingFileTest : public ::testing::Test {
protected:
    orbitrove::testing::TempStore store;
    stdfs::path dir = store.dir();
    std::string target = (dir / "comet.cat").string();
};

TEST_F(StagingFileTest, FreshNameBesideTheTargetReplacesItWhole) {
    WriteFile(target, "old");
    const std::string body = Pattern((3u << 20) + 12345);  // several gathered pieces and a rest
    {
        StagingFile file(dir.string(), "comet.cat");
        const std::string name = stdfs::path(file.path()).filename().string();
        EXPECT_EQ(name.rfind(".comet.cat.", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 5), ".part") << name;
        for (std::size_t at = 0; at < body.size(); at += 16384)
            file.write(body.substr(at, 16384));
        EXPECT_EQ(file.size(), body.size());
        EXPECT_EQ(ReadFile(target), "old");  // untouched until the commit
        file.commitTo(target);
    }
    EXPECT_TRUE(ReadFile(target) == body);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"comet.cat"});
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
        {"the watcher refuses a piece",
         [](StagingFile& f) {
             f.watch([](std::string&) { throw std::runtime_error("refused"); });
             EXPECT_THROW(f.write(Pattern(1u << 20)), std::runtime_error);
         }},
        {"the target's name is a folder", [&](StagingFile& f) {
             stdfs::remove(target);
             stdfs::create_directories(dir / "comet.cat" / "inside");
             f.write("new");
             EXPECT_THROW(f.commitTo(target), FileError);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stdfs::remove_all(target);
        WriteFile(target, "old");
        {
            StagingFile file(dir.string(), "comet.cat");
            c.act(file);
        }
        EXPECT_EQ(Names(dir), std::vector<std::string>{"comet.cat"});
        if (stdfs::is_regular_file(target)) {
            EXPECT_EQ(ReadFile(target), "old");
        }
    }
}

TEST_F(StagingFileTest, TheWatcherSeesEveryWrittenPieceInOrder) {
    const std::string body = Pattern((2u << 20) + 777);
    std::string seen;
    std::vector<std::size_t> pieces;
    StagingFile file(dir.string(), "comet.cat");
    file.watch([&](std::string& piece) {
        EXPECT_GE(stdfs::file_size(file.path()), seen.size() + piece.size());  // on disk before it is seen
        pieces.push_back(piece.size());
        seen += piece;
    });
    file.write(body);
    file.commitTo(target);
    EXPECT_EQ(pieces, (std::vector<std::size_t>{1u << 20, 1u << 20, 777}));
    EXPECT_TRUE(seen == body);
}

TEST_F(StagingFileTest, KeepsTheModeItIsGiven) {
    StagingFile file(dir.string(), "user.reg");
    file.setMode(0600);
    file.write("WINE REGISTRY Version 2\n");
    file.commitTo((dir / "user.reg").string());
    EXPECT_EQ(stdfs::status(dir / "user.reg").permissions() & stdfs::perms::all,
              stdfs::perms::owner_read | stdfs::perms::owner_write);
}

TEST_F(StagingFileTest, FullDiskIsAWriteErrorAndLeavesNothing) {
    orbitrove::testing::SmallTmpfs disk(64 * 1024);
    ORBITROVE_REQUIRE_TMPFS(disk);
    const std::string full = (disk.dir() / "MPCORB.DAT").string();
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "fixed name" : "fresh name");
        try {
            std::unique_ptr<StagingFile> file =
                fixed ? std::make_unique<StagingFile>(StagingFile::FixedName{}, (disk.dir() / "tmp").string())
                      : std::make_unique<StagingFile>(disk.dir().string(), "MPCORB.DAT");
            file->write(Pattern(2u << 20));
            file->commitTo(full);
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find("Write error on file"), std::string::npos) << error.what();
        }
        EXPECT_TRUE(Names(disk.dir()).empty());
    }
}

// The applet's "tmp": opened only when the body starts, an old one of ours emptied and reused,
// and a name planted by someone else neither followed nor removed.
TEST_F(StagingFileTest, FixedNameIsOpenedLateAndOnlyEverARegularFile) {
    const stdfs::path scratch = dir / "tmp";
    {
        StagingFile untouched(StagingFile::FixedName{}, scratch.string());
    }
    EXPECT_FALSE(stdfs::exists(scratch));

    WriteFile(scratch, "a longer leftover of an earlier run");
    {
        StagingFile file(StagingFile::FixedName{}, scratch.string());
        file.write("new");
        file.commitTo(target);
    }
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_FALSE(stdfs::exists(scratch));

    {
        StagingFile empty(StagingFile::FixedName{}, scratch.string());
        empty.commitTo(target);  // an empty body is an empty file
    }
    EXPECT_EQ(ReadFile(target), "");

    const stdfs::path victim = dir / "victim";
    struct Plant {
        const char* name;
        std::function<void()> plant;
    };
    const Plant plants[] = {
        {"link to a file", [&] { stdfs::create_symlink(victim, scratch); }},
        {"folder", [&] { stdfs::create_directories(scratch / "inside"); }},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(scratch.c_str(), 0644), 0); }},
    };
    for (const Plant& p : plants) {
        SCOPED_TRACE(p.name);
        WriteFile(victim, "precious");
        p.plant();
        {
            StagingFile file(StagingFile::FixedName{}, scratch.string());
            EXPECT_THROW(file.write("server's bytes"), FileError);
        }
        EXPECT_TRUE(stdfs::exists(stdfs::symlink_status(scratch)));  // not ours: left
        EXPECT_EQ(ReadFile(victim), "precious");
        stdfs::remove_all(scratch);
    }
}

// A file another writer filled (the FTP client's ASTORB.tmp) is renamed in or removed.
TEST_F(StagingFileTest, FileFilledElsewhereIsCommittedOrRemoved) {
    const stdfs::path scratch = dir / "ASTORB.tmp";
    WriteFile(scratch, "partial");
    { StagingFile failed(StagingFile::FilledElsewhere{}, scratch.string()); }
    EXPECT_FALSE(stdfs::exists(scratch));

    stdfs::create_directories(scratch / "inside");
    { StagingFile planted(StagingFile::FilledElsewhere{}, scratch.string()); }
    EXPECT_TRUE(stdfs::is_directory(scratch / "inside"));
    stdfs::remove_all(scratch);

    WriteFile(scratch, "orbits");
    {
        StagingFile whole(StagingFile::FilledElsewhere{}, scratch.string());
        whole.commitTo((dir / "ASTORB.DAT").string());
    }
    EXPECT_EQ(ReadFile(dir / "ASTORB.DAT"), "orbits");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"ASTORB.DAT"});
}

TEST(SweepStaleStaging, RemovesOnlyOldRegularStagingFilesOfThatTarget) {
    orbitrove::testing::TempStore store;
    const stdfs::path dir = store.dir();
    auto age = [&](const stdfs::path& path) {
        // The entry's own time, also for a link: only its type may keep it.
        const std::time_t then = std::time(nullptr) - 3 * 3600;
        const timespec times[2] = {{then, 0}, {then, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    };
    struct Entry {
        const char* name;
        std::function<void(const stdfs::path&)> make;
        bool isOld;
        bool removed;
    };
    auto file = [](const stdfs::path& p) { WriteFile(p, "left by a killed run"); };
    const Entry entries[] = {
        {".comet.cat.k3x9q0a1zz.part", file, true, true},
        // Names the writer never makes, however close.
        {".comet.cat.OLD.part", file, true, false},
        {".comet.cat.K3X9Q0A1ZZ.part", file, true, false},
        {".comet.cat.k3x9q0a1z.part", file, true, false},
        {".comet.cat.k3x9q0a1zz0.part", file, true, false},
        {".comet.cat.k3x9-0a1zz.part", file, true, false},
        {".comet.cat.fresh12345.part", file, false, false},
        {".comet.cat.linkxxxxxx.part", [&](const stdfs::path& p) { stdfs::create_symlink(dir / "comet.cat", p); },
         true, false},
        {".comet.cat.folderxxxx.part", [](const stdfs::path& p) { stdfs::create_directory(p); }, true, false},
        {".comet.cat..part", file, true, false},
        {".comet.cat.a.b.part", file, true, false},
        {".comet.cat.k3x9q0a1zz.partial", file, true, false},
        {".tle.txt.k3x9q0a1zz.part", file, true, false},
        {"comet.cat", file, true, false},
        {"comet.cat.k3x9q0a1zz.part", file, true, false},
    };
    for (const Entry& e : entries) {
        e.make(dir / e.name);
        if (e.isOld)
            age(dir / e.name);
    }
    EXPECT_EQ(orbitrove::fs::SweepStaleStaging(dir.string(), "comet.cat", std::chrono::hours(1)), 1u);
    for (const Entry& e : entries)
        EXPECT_EQ(stdfs::exists(stdfs::symlink_status(dir / e.name)), !e.removed) << e.name;
    EXPECT_EQ(orbitrove::fs::SweepStaleStaging((dir / "missing").string(), "comet.cat", std::chrono::hours(1)), 0u);
}

}  // namespace
