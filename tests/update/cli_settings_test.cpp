// The program's settings: read once from the store, every damaged one said the same way; and
// --download-dir, which stores the folder the applet's Download Path panel would.
#include "UpdaterFixture.h"
#include <functional>

#include "update/Updater.h"
#include "update/UpdaterSettings.h"

namespace orbitrove::update::testing {
namespace cli_settings_test {

// This file's runs of the updater, as a suite of their own.
using SettingsRun = UpdaterFixture;

// Checks that stored settings reach the updater's options, that a damaged one stops the read with
// a SettingsError worded to the letter, and that --download-dir stores a folder only when it can
// be used. The settings tests mostly call ReadUpdaterSettings and OptionsFor directly on a store;
// the others drive the program through run and look at its exit status, its output and the stored
// path. Each test writes its values first, because the settings are taken from the store when the
// read or run begins.
class UpdaterSettingsRead : public UpdaterFixture {
protected:
    void set(std::string_view name, std::uint32_t value) { store_.setDword(std::string(kUpdaterKey), std::string(name), value); }
};

TEST_F(UpdaterSettingsRead, AbsentValuesKeepTheDefaults) {
    const UpdateOptions options = OptionsFor(ReadUpdaterSettings(store_.locations()));
    const UpdateOptions defaults;
    EXPECT_EQ(options.network.connectTimeoutSeconds, defaults.network.connectTimeoutSeconds);
    EXPECT_EQ(options.network.lowSpeedSeconds, defaults.network.lowSpeedSeconds);
    EXPECT_EQ(options.network.deadline, defaults.network.deadline);
    EXPECT_EQ(options.maxCatalogueBytes, defaults.maxCatalogueBytes);
    // Pinned as a literal rather than compared with a default UpdateOptions, so changing the
    // interval used when nothing is stored fails here.
    EXPECT_EQ(options.policy.minimumInterval, std::chrono::hours(2));
}

TEST_F(UpdaterSettingsRead, EachValueFillsItsLimit) {
    set(kConnectTimeoutValue, 7);
    set(kLowSpeedValue, 9);
    set(kDeadlineValue, 90);
    set(kMaxCatalogueValue, 4096);
    set(kMinimumIntervalValue, 0);
    const UpdateOptions options = OptionsFor(ReadUpdaterSettings(store_.locations()));
    EXPECT_EQ(options.network.connectTimeoutSeconds, 7);
    EXPECT_EQ(options.network.lowSpeedSeconds, 9);
    EXPECT_EQ(options.network.deadline, std::chrono::seconds(90));
    // The setting counts units of 2^20 bytes. 4096 << 20 is 2^32, one more than 32 bits can hold,
    // so a shift done in 32 bits would come out as 0.
    EXPECT_EQ(options.maxCatalogueBytes, std::uint64_t{4096} << 20) << "no 32-bit overflow";
    // Zero is a valid interval, unlike for the four limits above, where the cases below ask for a
    // value above 0.
    EXPECT_EQ(options.policy.minimumInterval, std::chrono::seconds(0));
}

// Every damaged setting is said one way: its key, its name, what it holds and what it must be.
// A zero would turn a limit off or stop every fetch; a string is a typo.
TEST_F(UpdaterSettingsRead, ADamagedSettingNamesTheKeyTheValueAndWhatItHolds) {
    const std::string updater = "HKCU\\" + std::string(kUpdaterKey);
    const struct {
        std::string_view name;
        // Takes the store as a parameter because the loop gives every case a new one instead of
        // the fixture's store_.
        std::function<void(orbitrove::testing::TempStore&)> damage;
        std::string said;
    } cases[] = {
        {kConnectTimeoutValue, [](auto& store) { store.setDword(std::string(kUpdaterKey), "ConnectTimeoutSeconds", 0); },
         updater + ", \"ConnectTimeoutSeconds\" is 0: it must be a DWORD above 0"},
        {kLowSpeedValue, [](auto& store) { store.setString(std::string(kUpdaterKey), "LowSpeedSeconds", "60"); },
         updater + ", \"LowSpeedSeconds\" is the string \"60\": it must be a DWORD above 0"},
        {kDeadlineValue, [](auto& store) { store.setDword(std::string(kUpdaterKey), "DeadlineSeconds", 0xFFFFFFFFu); },
         updater + ", \"DeadlineSeconds\" is 4294967295: it must be a DWORD above 0"},
        {kMaxCatalogueValue, [](auto& store) { store.setDword(std::string(kUpdaterKey), "MaxCatalogueMegabytes", 0); },
         updater + ", \"MaxCatalogueMegabytes\" is 0: it must be a DWORD above 0"},
        {kMinimumIntervalValue,
         [](auto& store) { store.setString(std::string(kUpdaterKey), "MinimumIntervalMinutes", "2h"); },
         updater + ", \"MinimumIntervalMinutes\" is the string \"2h\": it must be a DWORD of 0 or more minutes"},
        {"setpath", [](auto& store) { store.setDword(settings::keys::kPath, settings::values::kSetPath, 3); },
         "HKCU\\Software\\Vantrell\\Orbitrove\\Path, \"setpath\" is 3: it must be a string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With a store of its own, no case can be answered with the damage an earlier case left
        // behind.
        orbitrove::testing::TempStore store;
        c.damage(store);
        try {
            ReadUpdaterSettings(store.locations());
            // Reached only when nothing was thrown. Without it, a read that accepts the damaged
            // value would pass unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const SettingsError& error) {
            EXPECT_EQ(error.what(), "The setting " + c.said);
        }
    }
}

TEST_F(UpdaterSettingsRead, ARunWithABadLimitFetchesNothing) {
    setSource(catalog::Kind::Comet, https_->url("/c"));
    set(kDeadlineValue, 0);
    // Both a fetch and a mere report must refuse the bad limit, with the same exit status and the
    // same text.
    for (const char* action : {"comet", "--status"}) {
        const RunResult result = run({action});
        EXPECT_EQ(result.status, cli::kUsageOrSettings);
        EXPECT_NE(result.err.find("\"DeadlineSeconds\" is 0: it must be a DWORD above 0"), std::string::npos)
            << result.err;
    }
    EXPECT_EQ(https_->requests().size(), 0u);
}

TEST_F(SettingsRun, DownloadDirIsStoredOnlyWhenItIsAFolder) {
    const stdfs::path other = store_.dir() / "elsewhere";
    stdfs::create_directories(other);
    const RunResult stored = run({"--download-dir", other.string()}, false);
    EXPECT_EQ(stored.status, 0) << stored.err;
    EXPECT_EQ(store_.string(settings::keys::kPath, settings::values::kSetPath), other.string());

    WriteFile(store_.dir() / "a-file", "x");
    // One path does not exist and the other is a regular file. These calls also use the
    // --download-dir=value spelling, where the accepted one above passed the folder as a separate
    // argument.
    for (const stdfs::path& wrong : {store_.dir() / "missing", store_.dir() / "a-file"}) {
        const RunResult refused = run({"--download-dir=" + wrong.string()}, false);
        EXPECT_EQ(refused.status, cli::kUsageOrSettings);
        EXPECT_NE(refused.err.find(wrong.string() + " is no existing directory"), std::string::npos) << refused.err;
        // A refusal must leave the folder stored before it; writing first and checking afterwards
        // would show up here.
        EXPECT_EQ(store_.string(settings::keys::kPath, settings::values::kSetPath), other.string());
    }
    // The folder itself is good, so what is refused is naming a catalogue in the same call.
    EXPECT_NE(run({"--download-dir", other.string(), "comet"}, false).err.find("go alone"), std::string::npos);
}

// The folder is stored as an absolute path: a timer's run and SkyMap Pro start elsewhere.
TEST_F(SettingsRun, DownloadDirIsStoredAsAnAbsolutePath) {
    const stdfs::path folder = store_.dir() / "catalogues";
    stdfs::create_directories(folder);
    const std::string relative = stdfs::relative(folder, stdfs::current_path()).string();
    // Three spellings of one folder: plain, with a trailing slash, and with a detour through ".."
    // that ends in ".". All must be stored as the same text, without the slash or the dots.
    for (const std::string& typed : {relative, relative + "/", relative + "/../catalogues/."}) {
        SCOPED_TRACE(typed);
        const RunResult stored = run({"--download-dir", typed}, false);
        EXPECT_EQ(stored.status, 0) << stored.err;
        EXPECT_EQ(store_.string(settings::keys::kPath, settings::values::kSetPath), folder.string());
    }
}

// The minimum interval spaces the fetches of one file: a new folder gets its catalogues at once,
// and then waits like the old one.
TEST_F(SettingsRun, AChangedFolderMakesItsMissingCataloguesDueAtOnce) {
    https_->setRoutes("{\"/c\": {\"body\": \"" + JsonText(Comets(1)) + "\"}}");
    setSource(catalog::Kind::Comet, https_->url("/c"));
    // This success fills the old folder and starts the minimum interval, so a second run would not
    // be due if only the time were considered.
    ASSERT_EQ(run({"comet"}).status, 0);
    const stdfs::path newPlace = store_.dir() / "NewPlace";
    stdfs::create_directories(newPlace);
    ASSERT_EQ(run({"--download-dir", newPlace.string()}, false).status, 0);

    const RunResult moved = run({"comet"});
    EXPECT_EQ(moved.status, 0) << moved.err;
    // The server still sends the same body, so "updated" comes from the file being absent in the
    // new folder, not from new content.
    EXPECT_NE(moved.out.find("comet.cat: updated"), std::string::npos) << moved.out;
    EXPECT_EQ(ReadFile(newPlace / "comet.cat"), Comets(1));
    // Now the new folder has its file, and the interval that began with the fetch just made
    // applies to it.
    EXPECT_NE(run({"comet"}).out.find("not due"), std::string::npos);
}

}  // namespace cli_settings_test
}  // namespace orbitrove::update::testing
