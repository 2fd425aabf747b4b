// The program's settings: the limits read from the store, and --download-dir, which stores
// the folder the applet's Download Path panel would.
#include "UpdaterFixture.h"
#include "update/cli/LimitSettings.h"

namespace orbitrove::update::testing {
namespace {

using cli::ApplyLimitSettings;

class LimitSettings : public UpdaterFixture {
protected:
    void set(std::string_view name, std::uint32_t value) { store_.setDword(std::string(kUpdaterKey), std::string(name), value); }
};

TEST_F(LimitSettings, AbsentValuesKeepTheDefaults) {
    UpdateOptions options;
    options.locations = store_.locations();
    ApplyLimitSettings(options);
    const UpdateOptions defaults;
    EXPECT_EQ(options.network.connectTimeoutSeconds, defaults.network.connectTimeoutSeconds);
    EXPECT_EQ(options.network.lowSpeedSeconds, defaults.network.lowSpeedSeconds);
    EXPECT_EQ(options.network.deadline, defaults.network.deadline);
    EXPECT_EQ(options.maxCatalogueBytes, defaults.maxCatalogueBytes);
}

TEST_F(LimitSettings, EachValueFillsItsLimit) {
    set(cli::kConnectTimeoutValue, 7);
    set(cli::kLowSpeedValue, 9);
    set(cli::kDeadlineValue, 90);
    set(cli::kMaxCatalogueValue, 4096);
    UpdateOptions options;
    options.locations = store_.locations();
    ApplyLimitSettings(options);
    EXPECT_EQ(options.network.connectTimeoutSeconds, 7);
    EXPECT_EQ(options.network.lowSpeedSeconds, 9);
    EXPECT_EQ(options.network.deadline, std::chrono::seconds(90));
    EXPECT_EQ(options.maxCatalogueBytes, std::uint64_t{4096} << 20) << "no 32-bit overflow";
}

// A zero would turn a limit off or stop every fetch; a string is a typo. Both are said, by name.
TEST_F(LimitSettings, AValueThatIsNoPositiveDwordIsASettingsError) {
    for (const std::string_view name : {cli::kConnectTimeoutValue, cli::kLowSpeedValue, cli::kDeadlineValue,
                                        cli::kMaxCatalogueValue}) {
        for (const bool asString : {false, true}) {
            if (asString)
                store_.setString(std::string(kUpdaterKey), std::string(name), "60");
            else
                set(name, 0);
            UpdateOptions options;
            options.locations = store_.locations();
            try {
                ApplyLimitSettings(options);
                ADD_FAILURE() << name << " accepted";
            } catch (const SettingsError& error) {
                EXPECT_NE(std::string(error.what()).find("\"" + std::string(name) + "\" must be a DWORD above 0"),
                          std::string::npos)
                    << error.what();
            }
            set(name, 1);
        }
    }
}

TEST_F(LimitSettings, ARunWithABadLimitFetchesNothing) {
    setSource(catalog::Kind::Comet, https_->url("/c"));
    set(cli::kDeadlineValue, 0);
    const RunResult result = run({"comet"});
    EXPECT_EQ(result.status, cli::kUsageOrSettings);
    EXPECT_NE(result.err.find("\"DeadlineSeconds\" must be a DWORD above 0"), std::string::npos) << result.err;
    EXPECT_EQ(https_->requests().size(), 0u);
}

TEST_F(UpdaterFixture, DownloadDirIsStoredOnlyWhenItIsAFolder) {
    const fs::path other = store_.dir() / "elsewhere";
    fs::create_directories(other);
    const RunResult stored = run({"--download-dir", other.string()}, false);
    EXPECT_EQ(stored.status, 0) << stored.err;
    EXPECT_EQ(store_.string(settings::keys::kPath, settings::values::kSetPath), other.string());

    WriteFile(store_.dir() / "a-file", "x");
    for (const fs::path& wrong : {store_.dir() / "missing", store_.dir() / "a-file"}) {
        const RunResult refused = run({"--download-dir=" + wrong.string()}, false);
        EXPECT_EQ(refused.status, cli::kUsageOrSettings);
        EXPECT_NE(refused.err.find(wrong.string() + " is no existing directory"), std::string::npos) << refused.err;
        EXPECT_EQ(store_.string(settings::keys::kPath, settings::values::kSetPath), other.string());
    }
    EXPECT_NE(run({"--download-dir", other.string(), "comet"}, false).err.find("go alone"), std::string::npos);
}

}  // namespace
}  // namespace orbitrove::update::testing
