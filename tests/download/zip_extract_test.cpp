#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RecordingDialogs.h"
#include "TempStore.h"
#include "download/ZipExtract.h"

namespace stdfs = std::filesystem;
using orbitrove::download::ExtractArchive;
using orbitrove::testing::RecordingDialogs;
using orbitrove::testing::TempStore;

namespace zip_extract_test {

// A symbolic link's file type in the Unix mode a zip entry carries (S_IFLNK on Linux).
constexpr zip_uint32_t kUnixSymlinkMode = 0120000;

struct ZipEntry {
    std::string name;
    std::string content;
    bool link = false;
};

// Archives are made with libzip itself so that names no packer would write can be tested.
void MakeArchive(const stdfs::path& path, const std::vector<ZipEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const ZipEntry& entry : entries) {
        if (entry.name.back() == '/') {
            ASSERT_GE(zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8), 0);
            continue;
        }
        zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        ASSERT_GE(index, 0) << entry.name;
        if (entry.link)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (kUnixSymlinkMode | 0777u) << 16);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

std::string Read(const stdfs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const stdfs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> Listing(const stdfs::path& dir) {
    std::vector<std::string> names;
    for (const auto& item : stdfs::recursive_directory_iterator(dir))
        names.push_back(stdfs::relative(item.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

class ZipExtractTest : public ::testing::Test {
protected:
    TempStore scratch;
    stdfs::path base = scratch.dir() / "base";
    stdfs::path archive = scratch.dir() / "MPCORB.ZIP";
    RecordingDialogs dialogs;
    void SetUp() override { stdfs::create_directories(base); }
};

TEST_F(ZipExtractTest, EntriesInFoldersLandUnderTheirBareNamesReplacingOldFiles) {
    Write(base / "MPCORB.DAT", "old catalogue");
    MakeArchive(archive, {{"data/", ""}, {"data/MPCORB.DAT", "new catalogue"}, {"deep/er/readme.txt", "hello"}});

    ExtractArchive(archive.string(), base.string(), dialogs);

    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(Read(base / "MPCORB.DAT"), "new catalogue");
    EXPECT_EQ(Read(base / "readme.txt"), "hello");
    EXPECT_EQ(Listing(base), (std::vector<std::string>{"MPCORB.DAT", "readme.txt"}));
}

TEST_F(ZipExtractTest, HostileNamesNeverLeaveTheBaseDirectory) {
    const std::vector<ZipEntry> entries{
        {"../escaped1", "a"},      {"/abs/escaped2", "b"}, {"a\\..\\escaped3", "c"}, {"..", "d"},
        {"tmp/../../escaped4", "e"}, {".", "f"},           {"link", "/etc/passwd", true}, {"dir\\", "g"},
    };
    MakeArchive(archive, entries);

    ExtractArchive(archive.string(), base.string(), dialogs);

    EXPECT_TRUE(dialogs.shown.empty());
    // Only the bare names survive, each inside the base directory; links and empty names are skipped.
    EXPECT_EQ(Listing(base), (std::vector<std::string>{"escaped1", "escaped2", "escaped3", "escaped4"}));
    EXPECT_FALSE(stdfs::exists(scratch.dir() / "escaped1"));
    EXPECT_FALSE(stdfs::exists(base / "link"));
}

TEST_F(ZipExtractTest, DamagedArchiveIsReportedAndTheOldCatalogueStays) {
    Write(base / "MPCORB.DAT", "old catalogue");
    std::string noise(100000, '\0');
    unsigned seed = 12345;
    for (char& c : noise)
        c = char((seed = seed * 1103515245u + 12345u) >> 24);
    MakeArchive(archive, {{"MPCORB.DAT", noise}});
    std::string bytes = Read(archive);
    // Corrupt the middle of the entry's data: the checksum fails at the end of the read.
    bytes[bytes.size() / 2] ^= 0x55;
    Write(archive, bytes);

    ExtractArchive(archive.string(), base.string(), dialogs);

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, orbitrove::ports::DialogKind::Error);
    EXPECT_NE(dialogs.shown[0].text.find("MPCORB.DAT"), std::string::npos);
    EXPECT_EQ(Read(base / "MPCORB.DAT"), "old catalogue");
    EXPECT_EQ(Listing(base), (std::vector<std::string>{"MPCORB.DAT"}));
}

TEST_F(ZipExtractTest, ArchiveThatIsNoZipIsReportedByName) {
    Write(archive, "this is no archive");
    ExtractArchive(archive.string(), base.string(), dialogs);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].text.find(archive.string()), std::string::npos);
}

TEST_F(ZipExtractTest, ReadsArchivesMadeByInfoZip) {
    if (std::system("command -v zip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Info-ZIP's zip is not installed";
    stdfs::create_directories(scratch.dir() / "src" / "sub");
    std::string big;
    for (int i = 0; i < 200000; ++i)
        big += std::to_string(i * 7919 % 100003) + "\n";
    Write(scratch.dir() / "src" / "sub" / "SkyMap.cat", big);
    // Plain, and with data descriptors after each entry (as streaming packers write them).
    for (const std::string options : {"-qr", "-qr -fd"}) {
        SCOPED_TRACE(options);
        stdfs::remove(archive);
        stdfs::remove(base / "SkyMap.cat");
        const std::string command =
            "cd '" + (scratch.dir() / "src").string() + "' && zip " + options + " '" + archive.string() + "' sub";
        ASSERT_EQ(std::system(command.c_str()), 0);

        ExtractArchive(archive.string(), base.string(), dialogs);

        EXPECT_TRUE(dialogs.shown.empty()) << (dialogs.shown.empty() ? "" : dialogs.shown[0].text);
        EXPECT_TRUE(Read(base / "SkyMap.cat") == big) << "catalogue missing or different";
    }
}

// Sets the unpacked size that the local header and the central directory give for an entry,
// as a crafted archive would declare it.
void DeclareSize(const stdfs::path& path, const std::string& name, std::uint32_t size) {
    std::string bytes = Read(path);
    auto patch = [&](const std::string& signature, std::size_t sizeAt, std::size_t nameLengthAt, std::size_t nameAt) {
        int patched = 0;
        for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1)) {
            const std::size_t length = std::uint8_t(bytes[at + nameLengthAt]) | std::uint8_t(bytes[at + nameLengthAt + 1]) << 8;
            if (bytes.compare(at + nameAt, length, name) != 0)
                continue;
            for (int i = 0; i < 4; ++i)
                bytes[at + sizeAt + i] = char(size >> (8 * i));
            ++patched;
        }
        ASSERT_EQ(patched, 1) << signature;
    };
    patch(std::string("PK\3\4", 4), 22, 26, 30);
    patch(std::string("PK\1\2", 4), 24, 28, 46);
    Write(path, bytes);
}

bool HasPartFiles(const stdfs::path& dir) {
    for (const auto& item : stdfs::directory_iterator(dir))
        if (item.path().extension() == ".part")
            return true;
    return false;
}

TEST_F(ZipExtractTest, EntryThatCannotBeWrittenIsSkippedAndTheOthersAreExtracted) {
    const std::string longName(300, 'n');  // longer than any file name the file system takes
    struct Case {
        std::string label;
        std::vector<ZipEntry> entries;
        bool catalogueBlocked;  // a folder stands where the catalogue goes
        std::string skipped;
        bool catalogueWritten;
    };
    const std::vector<Case> cases{
        {"long name before the catalogue", {{longName, "x"}, {"MPCORB.DAT", "new"}, {"readme.txt", "r"}}, false,
         longName, true},
        {"catalogue that cannot replace its target", {{"sub/MPCORB.DAT", "new"}, {"readme.txt", "r"}}, true,
         "sub/MPCORB.DAT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        stdfs::remove_all(base);
        stdfs::create_directories(c.catalogueBlocked ? base / "MPCORB.DAT" / "inside" : base);
        dialogs.shown.clear();
        MakeArchive(archive, c.entries);

        const auto result = ExtractArchive(archive.string(), base.string(), dialogs);

        EXPECT_TRUE(result.opened);
        EXPECT_EQ(result.wrote("mpcorb.dat"), c.catalogueWritten);
        EXPECT_EQ(result.skipped, std::vector<std::string>{c.skipped});
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, orbitrove::ports::DialogKind::Error);
        EXPECT_EQ(dialogs.shown[0].text.rfind("Cannot extract " + c.skipped + " from " + archive.string() + ": ", 0), 0u)
            << dialogs.shown[0].text;
        EXPECT_EQ(Read(base / "readme.txt"), "r");
        if (c.catalogueWritten) {
            EXPECT_EQ(Read(base / "MPCORB.DAT"), "new");
        }
        EXPECT_FALSE(HasPartFiles(base));
    }
}

TEST_F(ZipExtractTest, EntryPastItsDeclaredSizeOrTheLimitIsCutOffAndLeavesTheOldFile) {
    const std::string zeros(8 << 20, '\0');  // deflates to some 8 KB
    struct Case {
        std::string label;
        std::uint32_t declared;  // 0: as packed
        std::uint64_t limit;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"bomb declaring 1000 bytes", 1000, orbitrove::download::kEntrySizeLimit,
         "it unpacks to more than its declared 1000 bytes"},
        {"honest entry over the limit", 0, 1 << 20, "it unpacks to 8388608 bytes, more than the 1048576 allowed for one entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dialogs.shown.clear();
        Write(base / "MPCORB.DAT", "old catalogue");
        MakeArchive(archive, {{"MPCORB.DAT", zeros}, {"readme.txt", "r"}});
        if (c.declared)
            DeclareSize(archive, "MPCORB.DAT", c.declared);

        const auto result = ExtractArchive(archive.string(), base.string(), dialogs, c.limit);

        EXPECT_FALSE(result.wrote("MPCORB.DAT"));
        EXPECT_TRUE(result.wrote("readme.txt"));
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, "Cannot extract MPCORB.DAT from " + archive.string() + ": " + c.reason);
        EXPECT_EQ(Read(base / "MPCORB.DAT"), "old catalogue");
        EXPECT_FALSE(HasPartFiles(base));
    }
}

TEST_F(ZipExtractTest, ManyFailedEntriesShareOneBox) {
    std::vector<ZipEntry> entries;
    for (int i = 0; i < 25; ++i)
        entries.push_back({std::to_string(i) + std::string(300, 'n'), "x"});
    MakeArchive(archive, entries);

    const auto result = ExtractArchive(archive.string(), base.string(), dialogs);

    EXPECT_EQ(result.skipped.size(), 25u);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const std::string& text = dialogs.shown[0].text;
    EXPECT_EQ(text.rfind("Cannot extract 25 entries from " + archive.string() + ":\r\n0nnn", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n9nnn"), std::string::npos);
    EXPECT_EQ(text.find("\r\n10nnn"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 17), "\r\n... and 15 more");
}

}  // namespace zip_extract_test
