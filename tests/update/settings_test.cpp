// Where each catalogue goes and comes from, read from the applet's settings, and the command
// line's usage errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "FileContents.h"
#include "RecordingDialogs.h"
#include "TempStore.h"
#include "catalog/Catalogues.h"
#include "settings/AppSettings.h"
#include "update/Target.h"
#include "update/cli/Options.h"
#include "update/cli/Run.h"

namespace orbitrove::update {
namespace settings_test {

namespace stdfs = std::filesystem;
using catalog::AsteroidForm;
using catalog::Kind;

// Each test gets its own store and an existing download directory, so a test that wants a settings
// error has to break one of them itself.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        // The place under XDG_CONFIG_HOME where the registry tool started by ImportDefaults keeps
        // this hive. Both must name the same file, or the imported values would never be seen by
        // the settings read here.
        store_.locations().currentUser = store_.dir() / "config" / "orbitrove" / "registry" / "HKEY_CURRENT_USER.db";
        downloads_ = store_.dir() / "downloads";
        stdfs::create_directories(downloads_);
        store_.setString(settings::keys::kPath, settings::values::kSetPath, downloads_.string());
    }
    // The provisioning file imported as scripts/run.sh does.
    void ImportDefaults() {
        // The tool and source paths are string macros joined to the literals around them. Only
        // standard output is dropped, so the tool's error messages still reach the test log.
        const std::string command = "XDG_CONFIG_HOME='" + (store_.dir() / "config").string() + "' '" ORBITROVE_REG_TOOL
                                    "' import '" ORBITROVE_SOURCE_DIR "/data/orbitrove-defaults.reg' /keep >/dev/null";
        // A failed ASSERT returns from this helper only, not from the test; callers therefore wrap
        // the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // Reads the settings afresh on each call, so it sees what was written in between. A given form
    // is first stored as the asteroid type and stays stored afterwards.
    std::string sourceOf(Kind kind, std::optional<AsteroidForm> form = {}) {
        if (form)
            store_.setString(settings::keys::kAst, settings::values::kAsteroidType,
                             std::string(catalog::Info(*form).type));
        return ResolveTarget(ReadUpdaterSettings(store_.locations()), kind, dialogs_).url;
    }
    orbitrove::testing::TempStore store_;
    orbitrove::testing::RecordingDialogs dialogs_;
    stdfs::path downloads_;
};

// The defaults file and an unprovisioned store agree with the table, source by source.
TEST_F(Settings, AbsentSourceFallsBackToWhatTheDefaultsFileHolds) {
    // Asteroids appear three times because each form has its own default address; comets and
    // satellites have one each.
    const std::pair<Kind, std::optional<AsteroidForm>> sources[] = {
        {Kind::Comet, {}}, {Kind::Satellite, {}}, {Kind::Asteroid, AsteroidForm::SkyMapCat},
        {Kind::Asteroid, AsteroidForm::Mpcorb}, {Kind::Asteroid, AsteroidForm::Astorb}};
    // Collected before the import, because afterwards the store holds the addresses and the
    // fallback can no longer be seen.
    std::vector<std::string> unprovisioned;
    for (const auto& [kind, form] : sources)
        unprovisioned.push_back(sourceOf(kind, form));
    ASSERT_NO_FATAL_FAILURE(ImportDefaults());
    for (std::size_t i = 0; i < std::size(sources); ++i) {
        const auto& [kind, form] = sources[i];
        // An asteroid's address comes from its form's entry, the others' from the entry of the
        // kind.
        const std::string expected(form ? catalog::Info(*form).defaultUrl : catalog::Info(kind).defaultUrl);
        EXPECT_EQ(unprovisioned[i], expected);
        EXPECT_EQ(sourceOf(kind, form), expected);
    }
}

TEST_F(Settings, ConfiguredSourceAndPlaceAreUsed) {
    // The address is stored under the name of the asteroid type, so it is used only because the
    // next line selects that same type.
    store_.setString(std::string(catalog::kAsteroidUrlKey), "ASTORB.DAT", "ftp://mirror.test/astorb.dat.gz");
    store_.setString(settings::keys::kAst, settings::values::kAsteroidType, "ASTORB.DAT");
    const Target target = ResolveTarget(ReadUpdaterSettings(store_.locations()), Kind::Asteroid, dialogs_);
    EXPECT_EQ(target.url, "ftp://mirror.test/astorb.dat.gz");
    // No install path registered: the Data directory's place falls back to the download directory.
    EXPECT_EQ(target.path, (downloads_ / "ASTORB.DAT").string());
    // The file on disk is named without .gz, so the packing has to say that the download is
    // compressed.
    EXPECT_EQ(target.packing, catalog::Packing::Gzip);
}

// The name must match exactly: lower case or a missing extension is enough to fall back to
// SkyMap.cat, just as an empty value does.
TEST_F(Settings, UnknownOrMissingAsteroidTypeMeansTheStandardForm) {
    for (const char* type : {"", "mpcorb.dat", "MPCORB"}) {
        store_.setString(settings::keys::kAst, settings::values::kAsteroidType, type);
        EXPECT_EQ(ResolveTarget(ReadUpdaterSettings(store_.locations()), Kind::Asteroid, dialogs_).fileName, "SkyMap.cat") << type;
    }
}

TEST_F(Settings, MissingDownloadDirectoryIsASettingsError) {
    // An empty setting and a path that does not exist are treated alike.
    for (const std::string& dir : {std::string(), (downloads_ / "gone").string()}) {
        store_.setString(settings::keys::kPath, settings::values::kSetPath, dir);
        EXPECT_THROW(ResolveTarget(ReadUpdaterSettings(store_.locations()), Kind::Comet, dialogs_), SettingsError);
        std::string error;
        const auto options = cli::ParseOptions({"satellite", "--json"}, error);
        std::ostringstream out, err;
        // Run turns the error that ResolveTarget throws into an exit status. With --json the
        // output still carries an object for the catalogue asked for, while the explanation goes
        // to the error stream.
        EXPECT_EQ(cli::Run(*options, {store_.locations(), {}}, out, err, false), cli::kUsageOrSettings);
        EXPECT_NE(out.str().find("{\"kind\":\"satellite\""), std::string::npos);
        EXPECT_NE(err.str().find("download directory"), std::string::npos) << err.str();
    }
}

TEST_F(Settings, UnreadableStoreIsNamedNotTakenForAMissingDirectory) {
    const stdfs::path file = store_.locations().currentUser;
    // Overwrites the whole store, the download directory set in SetUp included. A reader that took
    // the damage for an empty store would then complain of a missing directory, which is the wrong
    // message for the user.
    orbitrove::testing::WriteFile(file, std::string(4096, '\x5a'));
    // Caught by hand rather than with EXPECT_THROW, because the message itself is checked: it has
    // to name the damaged file.
    try {
        ResolveTarget(ReadUpdaterSettings(store_.locations()), Kind::Comet, dialogs_);
        ADD_FAILURE() << "a damaged store gave a target";
    } catch (const SettingsError& error) {
        const std::string text = error.what();
        EXPECT_EQ(text.find("No download directory"), std::string::npos) << text;
        EXPECT_NE(text.find(file.string()), std::string::npos) << text;
    }
}

TEST(CommandLine, CatalogueNamesAndOptions) {
    std::string error;
    const auto all = cli::ParseOptions({}, error);
    ASSERT_TRUE(all);
    // No names means all three catalogues.
    EXPECT_EQ(all->kinds, (std::vector<Kind>{Kind::Comet, Kind::Satellite, Kind::Asteroid}));

    const auto some = cli::ParseOptions({"asteroid", "--force", "comet", "asteroid", "--ca-file=/x.pem",
                                         "--wine-prefix", "/p"}, error);
    ASSERT_TRUE(some);
    // The result follows the fixed order of the full list, not that of the command line, and a
    // repeated name counts once: asteroid, comet, asteroid gives comet, asteroid.
    EXPECT_EQ(some->kinds, (std::vector<Kind>{Kind::Comet, Kind::Asteroid}));
    EXPECT_TRUE(some->force);
    // An option's value may follow an equals sign or, as with --wine-prefix, be the next argument.
    EXPECT_EQ(some->caFile, "/x.pem");
    EXPECT_EQ(some->winePrefix, "/p");
}

TEST(CommandLine, UsageErrors) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--fast"}, "unknown option --fast"},
        {{"comets"}, "unknown catalogue comets"},
        {{"comet", "--ca-file"}, "--ca-file needs a value"},
    };
    for (const auto& [args, message] : cases) {
        // A fresh string for each case, so a message left by the one before cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(cli::ParseOptions(args, error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

}  // namespace settings_test
}  // namespace orbitrove::update
