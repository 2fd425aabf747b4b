// The staging writer where only a POSIX system can arrange the case: the mode a file is given,
// a disk that fills up, and links and FIFOs planted under a name it writes or sweeps. The
// cases every platform shares are in staging_file_test.cpp.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "FileContents.h"
#include "SmallTmpfs.h"
#include "TempFolder.h"
#include "fs/Files.h"
#include "fs/StagingFile.h"

namespace staging_file_posix_test {

namespace stdfs = std::filesystem;
using orbitrove::fs::FileError;
using orbitrove::fs::StagingFile;
using orbitrove::testing::ReadFile;
using orbitrove::testing::WriteFile;

TEST(StagingFilePosix, KeepsTheModeItIsGiven) {
    orbitrove::testing::TempFolder folder;
    const stdfs::path dir = folder.dir();
    StagingFile file = StagingFile::NewBeside(dir.string(), "user.reg");
    file.setMode(0600);
    file.write("WINE REGISTRY Version 2\n");
    file.commitTo((dir / "user.reg").string());
    EXPECT_EQ(stdfs::status(dir / "user.reg").permissions() & stdfs::perms::all,
              stdfs::perms::owner_read | stdfs::perms::owner_write);
}

// The reader opens the file by its name, so it proves the name still leads to the file written.
TEST(StagingFilePosix, AReaderRefusesAFileSwappedUnderTheName) {
    orbitrove::testing::TempFolder folder;
    StagingFile file = StagingFile::NewBeside(folder.dir().string(), "satellite.tle");
    file.write("1 25544U");
    const std::string path = file.path();
    stdfs::rename(path, folder.dir() / "moved");
    WriteFile(path, "planted");
    EXPECT_THROW(file.openReader(), FileError);
}

TEST(StagingFilePosix, FullDiskIsAWriteErrorAndLeavesNothing) {
    orbitrove::testing::SmallTmpfs disk(64 * 1024);
    ORBITROVE_REQUIRE_TMPFS(disk);
    const std::string full = (disk.dir() / "MPCORB.DAT").string();
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "fixed name" : "fresh name");
        try {
            StagingFile file = fixed ? StagingFile::AtScratchName((disk.dir() / "tmp").string())
                                     : StagingFile::NewBeside(disk.dir().string(), "MPCORB.DAT");
            file.write(std::string(2u << 20, 'x'));
            file.commitTo(full);
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find("Write error on file"), std::string::npos) << error.what();
        }
        EXPECT_TRUE(stdfs::is_empty(disk.dir()));
    }
}

// A name planted where the applet's "tmp" goes is neither followed nor removed.
TEST(StagingFilePosix, AFixedNameNeverFollowsALinkNorOpensAFifo) {
    orbitrove::testing::TempFolder folder;
    const stdfs::path scratch = folder.dir() / "tmp", victim = folder.dir() / "victim";
    struct Plant {
        const char* name;
        std::function<void()> plant;
    };
    const Plant plants[] = {
        {"link to a file", [&] { stdfs::create_symlink(victim, scratch); }},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(scratch.c_str(), 0644), 0); }},
    };
    for (const Plant& p : plants) {
        SCOPED_TRACE(p.name);
        WriteFile(victim, "precious");
        p.plant();
        {
            StagingFile file = StagingFile::AtScratchName(scratch.string());
            EXPECT_THROW(file.write("server's bytes"), FileError);
        }
        EXPECT_TRUE(stdfs::exists(stdfs::symlink_status(scratch)));  // not ours: left
        EXPECT_EQ(ReadFile(victim), "precious");
        stdfs::remove_all(scratch);
    }
}

// Old entries under a staging name that are no regular files (a link, a folder) are not ours.
TEST(StagingFilePosix, SweepLeavesLinksAndFolders) {
    orbitrove::testing::TempFolder folder;
    const stdfs::path dir = folder.dir();
    const stdfs::path link = dir / ".comet.cat.linkxxxxxx.part", sub = dir / ".comet.cat.folderxxxx.part";
    WriteFile(dir / "comet.cat", "catalogue");
    stdfs::create_symlink(dir / "comet.cat", link);
    stdfs::create_directory(sub);
    const std::time_t then = std::time(nullptr) - 3 * 3600;
    const timespec times[2] = {{then, 0}, {then, 0}};  // the entry's own time, also for the link
    for (const stdfs::path& path : {link, sub})
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    EXPECT_EQ(orbitrove::fs::SweepStaleStaging(dir.string(), "comet.cat", std::chrono::hours(1)), 0u);
    EXPECT_TRUE(stdfs::is_symlink(link));
    EXPECT_TRUE(stdfs::is_directory(sub));
}

}  // namespace staging_file_posix_test
