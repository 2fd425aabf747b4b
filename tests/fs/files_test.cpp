// The file unit: what a file written in place refuses to open, a full disk, the atomic replace.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "FileContents.h"
#include "SmallTmpfs.h"
#include "TempStore.h"
#include "fs/Files.h"
#include "fs/Paths.h"
#include "fs/StagingFile.h"

namespace files_test {

namespace stdfs = std::filesystem;
using orbitrove::fs::FileError;
using orbitrove::fs::StagingFile;

// A download written in place under its own name and kept, as the FTP client writes one.
struct KeptFile : StagingFile {
    // create() asks for the file already during construction, where a plain AtScratchName file
    // waits for its first write. A refused name can therefore throw from the constructor, so a
    // test that expects an error has to build the object inside its try block.
    explicit KeptFile(const std::string& path) : StagingFile(StagingFile::AtScratchName(path)) {
        keepWhateverArrives();
        create();
    }
};
using orbitrove::testing::ReadFile;
using orbitrove::testing::WriteFile;

// A name planted where a download writes its scratch file must not redirect the bytes.
TEST(KeptFile, RefusesAnythingButARegularFile) {
    orbitrove::testing::TempStore store;
    const stdfs::path dir = store.dir();
    const stdfs::path victim = dir / "victim";
    struct Case {
        const char* name;
        std::function<void(const stdfs::path&)> plant;
    };
    // Each entry puts something other than a regular file at the scratch name. A plain open for
    // writing would follow the file link into the victim, create "nowhere" through the dangling
    // link, or block on the FIFO until a reader came.
    const Case cases[] = {
        {"link to a file", [&](const stdfs::path& p) { stdfs::create_symlink(victim, p); }},
        {"dangling link", [&](const stdfs::path& p) { stdfs::create_symlink(dir / "nowhere", p); }},
        {"link to a directory", [&](const stdfs::path& p) { stdfs::create_directory_symlink(dir, p); }},
        {"FIFO", [](const stdfs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"directory", [](const stdfs::path& p) { stdfs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The victim is written afresh for each case, so damage done in one round cannot show up
        // in the next.
        WriteFile(victim, "precious");
        const stdfs::path scratch = dir / "tmp";
        c.plant(scratch);
        try {
            KeptFile file(scratch.string());
            file.write("server's bytes");
            file.close();
            // ADD_FAILURE lets the round go on, so the victim is still checked and the scratch
            // name cleared; FAIL would return from the test here.
            ADD_FAILURE() << "opened";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot create file " + scratch.string());
        }
        EXPECT_EQ(ReadFile(victim), "precious");
        EXPECT_FALSE(stdfs::exists(dir / "nowhere"));
        // Removes the link itself, not what it points to. The name has to be free again, or the
        // next plant would fail.
        stdfs::remove(scratch);
    }
}

TEST(KeptFile, EmptiesAnExistingFileAndWritesIt) {
    orbitrove::testing::TempStore store;
    const std::string path = (store.dir() / "file").string();
    WriteFile(path, "a longer old content");
    // The old content is 20 bytes and the new one 3. If the file were opened without being
    // emptied, it would read "newonger old content".
    KeptFile file(path);
    file.write("new");
    file.close();
    EXPECT_EQ(ReadFile(path), "new");
}

TEST(KeptFile, FullDiskIsAWriteError) {
    // The write below is 256 KiB, four times what this disk holds, so it cannot fit however the
    // bytes are split up.
    orbitrove::testing::SmallTmpfs disk(64 * 1024);
    ORBITROVE_REQUIRE_TMPFS(disk);
    const std::string path = orbitrove::fs::JoinPath(disk.dir().string(), "big");
    try {
        KeptFile file(path);
        file.write(std::string(256 * 1024, 'x'));
        // The close stays inside the try because gathered bytes may reach the disk only here, so
        // the error can come from either call.
        file.close();
        FAIL() << "no error";
    } catch (const FileError& error) {
        // rfind with position 0 matches only at the start, so this checks the prefix and leaves
        // the rest of the message free.
        EXPECT_EQ(std::string(error.what()).rfind("Write error on file " + path, 0), 0u) << error.what();
    }
}

TEST(ReplaceFile, TakesTheNameInOneStepOrLeavesTheOldFile) {
    orbitrove::testing::TempStore store;
    const stdfs::path dir = store.dir();
    WriteFile(dir / "new", "new");
    WriteFile(dir / "old", "old");
    orbitrove::fs::ReplaceFile((dir / "new").string(), (dir / "old").string());
    EXPECT_EQ(ReadFile(dir / "old"), "new");
    EXPECT_FALSE(stdfs::exists(dir / "new"));

    // A folder that is not empty cannot be replaced by a file, which makes the rename fail. The
    // source must then still be there under its own name.
    stdfs::create_directories(dir / "busy" / "inside");
    WriteFile(dir / "other", "other");
    EXPECT_THROW(orbitrove::fs::ReplaceFile((dir / "other").string(), (dir / "busy").string()), FileError);
    EXPECT_EQ(ReadFile(dir / "other"), "other");
}

// The floppy copies: the copy replaces the destination whole, and one that cannot be finished
// (a disk too small for it) leaves the destination as it was and nothing beside it.
TEST(CopyFileReplacing, ReplacesTheDestinationWholeOrNotAtAll) {
    orbitrove::testing::SmallTmpfs disk(32 * 1024);
    ORBITROVE_REQUIRE_TMPFS(disk);
    orbitrove::testing::TempStore store;
    // Both sources lie outside the small disk, so only the copy uses its space: the 64 KiB one
    // cannot fit into 32 KiB.
    const stdfs::path small = store.dir() / "small", large = store.dir() / "large";
    const stdfs::path copy = disk.dir() / "MPCORB.ZIP";
    WriteFile(small, "new catalogue");
    WriteFile(large, std::string(64 * 1024, 'x'));
    WriteFile(copy, "old catalogue");

    EXPECT_FALSE(orbitrove::fs::CopyFileReplacing(large.string(), copy.string()));
    EXPECT_EQ(ReadFile(copy), "old catalogue");
    EXPECT_TRUE(orbitrove::fs::CopyFileReplacing(small.string(), copy.string()));
    EXPECT_EQ(ReadFile(copy), "new catalogue");
    EXPECT_FALSE(orbitrove::fs::CopyFileReplacing((store.dir() / "absent").string(), copy.string()));
    EXPECT_EQ(ReadFile(copy), "new catalogue");
    // Counts the entries on the disk after two failed copies and a good one. Exactly one means
    // that no partial copy stayed beside the destination.
    EXPECT_EQ(std::distance(stdfs::directory_iterator(disk.dir()), stdfs::directory_iterator()), 1);
}

}  // namespace files_test
