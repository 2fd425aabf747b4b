// Zip entries found by their file name and copied out within the limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "FileContents.h"
#include "TempStore.h"
#include "UnpackFixtures.h"
#include "unpack/ZipArchive.h"

namespace orbitrove::unpack::testing {
namespace zip_archive_test {

namespace stdfs = std::filesystem;

class ZipArchiveTest : public ::testing::Test {
protected:
    orbitrove::testing::TempStore store;
    stdfs::path path = store.dir() / "SkyMap.ZIP";
};

TEST_F(ZipArchiveTest, FindsTheEntryByFileNameWhateverItsCaseAndFolder) {
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;
        std::optional<std::uint64_t> found;
    };
    const Case cases[] = {
        {"as named", {{"readme.txt", "r"}, {"SkyMap.cat", "cat"}}, 1},
        {"other case, in a folder", {{"MPCORB/readme.txt", "r"}, {"MPCORB/skymap.CAT", "cat"}}, 1},
        {"Windows folder", {{"data\\SKYMAP.CAT", "cat"}}, 0},
        {"the first of two", {{"a/SkyMap.cat", "1"}, {"b/SkyMap.cat", "2"}}, 0},
        {"a link of that name is passed over", {{"SkyMap.cat", "/etc/passwd", true}, {"x/SkyMap.cat", "cat"}}, 1},
        {"only a link", {{"SkyMap.cat", "/etc/passwd", true}}, std::nullopt},
        {"a folder of that name", {{"SkyMap.cat/", ""}}, std::nullopt},
        {"a longer name", {{"SkyMap.cat.bak", "old"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeZip(path, c.entries);
        const ZipArchive archive(path.string());
        EXPECT_EQ(archive.find("SkyMap.cat"), c.found);
    }
}

TEST_F(ZipArchiveTest, ExtractsTheEntryWithinTheLimits) {
    std::string catalogue;
    for (int i = 0; catalogue.size() < 700000; ++i)
        catalogue += "comet " + std::to_string(i) + "\n";
    MakeZip(path, {{"MPCORB/SkyMap.cat", catalogue}});
    ZipArchive archive(path.string());
    RecordingSink whole;
    archive.extract(0, whole, Limits{});
    EXPECT_TRUE(whole.bytes == catalogue);

    // Its declared size over the cap: refused before a byte is unpacked.
    RecordingSink capped;
    try {
        archive.extract(0, capped, Limits{1000, {}});
        ADD_FAILURE() << "no limit";
    } catch (const LimitExceeded& error) {
        EXPECT_EQ(std::string(error.what()),
                  "it unpacks to " + std::to_string(catalogue.size()) + " bytes, more than the 1000 allowed for one entry");
    }
    EXPECT_TRUE(capped.bytes.empty());

    // The early stop ends the copy at once.
    RecordingSink stopped;
    EXPECT_THROW(archive.extract(0, stopped, Limits{kDefaultMaxBytes, [] { throw std::runtime_error("refused"); }}),
                 std::runtime_error);
    EXPECT_TRUE(stopped.bytes.empty());
}

// An honest bomb declares a size under any cap; its packed size gives it away before a byte is
// unpacked. Catalogue-like text of the same size extracts whole.
TEST_F(ZipArchiveTest, AnEntryThatPacksFarTighterThanTextIsRefusedBeforeUnpacking) {
    const std::string text = CatalogueLikeText(4u << 20);
    MakeZip(path, {{"SkyMap.cat", text}, {"MPCORB.DAT", std::string(64u << 20, '\0')}});
    ZipArchive archive(path.string());

    RecordingSink sound;
    archive.extract(0, sound, Limits{});
    EXPECT_TRUE(sound.bytes == text);

    RecordingSink bomb;
    try {
        archive.extract(1, bomb, Limits{});
        ADD_FAILURE() << "no limit";
    } catch (const LimitExceeded& error) {
        EXPECT_NE(std::string(error.what()).find("it unpacks to more than 20 times its packed size"), std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(bomb.bytes.empty());
}

TEST_F(ZipArchiveTest, NoArchiveIsAnUnpackError) {
    orbitrove::testing::WriteFile(path, "<html>Service unavailable</html>\n");
    EXPECT_THROW(ZipArchive{path.string()}, UnpackError);
    EXPECT_THROW(ZipArchive{(store.dir() / "missing.zip").string()}, UnpackError);
}

}  // namespace zip_archive_test
}  // namespace orbitrove::unpack::testing
