// What the program's main hands a run: the stores it reads and writes and the clock that says
// "now". A run keeps to them: the state goes to the stores given and carries the given time,
// and a run given no store asks no source.
#include "UpdaterFixture.h"

#include "RecordingDialogs.h"
#include "update/Updater.h"
#include "update/cli/HostBackend.h"

namespace orbitrove::update::testing {
namespace run_context_test {

constexpr const char* kStateKey = "Software\\Vantrell\\Orbitrove\\Updater\\comet";

class RunContext : public UpdaterFixture {
protected:
    void SetUp() override {
        UpdaterFixture::SetUp();
        https_->setRoutes(R"({"/c": {"body": ")" + JsonText(Comets(2)) + R"("}})");
        setSource(catalog::Kind::Comet, https_->url("/c"));
        WriteFile(downloads_ / "comet.cat", "old comets\n");
    }
    // The comet run with the fixture's store unless adjust says otherwise.
    UpdateReport update(const std::function<void(UpdateOptions&)>& adjust = {}) {
        orbitrove::testing::RecordingDialogs dialogs;
        const Target target = ResolveTarget(ReadUpdaterSettings(store_.locations()), catalog::Kind::Comet, dialogs);
        UpdateOptions options;
        options.locations = store_.locations();
        options.policy.minimumInterval = std::chrono::seconds(0);
        options.network.caFile = certificates_.caFile.string();
        if (adjust)
            adjust(options);
        return UpdateCatalogue(target, options);
    }
};

TEST_F(RunContext, TheStateTakesItsTimesFromTheGivenClock) {
    const schedule::TimePoint fixed = std::chrono::sys_days{std::chrono::year{2031} / 2 / 3} + std::chrono::hours(4);
    const UpdateReport report = update([&](UpdateOptions& options) { options.now = [fixed] { return fixed; }; });
    ASSERT_EQ(report.outcome, CatalogueOutcome::Updated) << report.reason;
    const SourceState state = LoadSourceState(store_.locations(), "comet");
    EXPECT_EQ(state.lastAttempt, fixed);
    EXPECT_EQ(state.lastSuccess, fixed);
}

TEST_F(RunContext, TheStateGoesToTheStoresGivenAndNoOther) {
    orbitrove::testing::TempStore other;
    const UpdateReport report = update([&](UpdateOptions& options) { options.locations = other.locations(); });
    ASSERT_EQ(report.outcome, CatalogueOutcome::Updated) << report.reason;
    EXPECT_TRUE(other.keyExists(kStateKey));
    EXPECT_FALSE(store_.keyExists(kStateKey));
}

TEST_F(RunContext, WithoutAStoreNoSourceIsAskedAndTheOldFileStays) {
    const UpdateReport report = update([](UpdateOptions& options) { options.locations = {}; });
    EXPECT_EQ(report.outcome, CatalogueOutcome::Failed);
    EXPECT_NE(report.reason.find("No settings store"), std::string::npos) << report.reason;
    EXPECT_TRUE(https_->requests().empty());
    EXPECT_EQ(ReadFile(downloads_ / "comet.cat"), "old comets\n");
}

// The prefix chosen goes into the locations main builds; a prefix without SkyMap Pro clears one
// an earlier choice left there.
TEST_F(RunContext, TheWinePrefixChosenGoesIntoTheLocationsGiven) {
    const stdfs::path empty = store_.dir() / "empty-prefix";
    stdfs::create_directories(empty);
    settings::StoreLocations locations = store_.locations();
    locations.winePrefix = store_.dir() / "earlier";
    std::ostringstream note;
    std::string reason;
    ASSERT_TRUE(cli::ChooseHostSettings(empty.string(), locations, note, reason)) << reason;
    EXPECT_EQ(locations.winePrefix, std::nullopt);
    EXPECT_EQ(locations.currentUser, store_.locations().currentUser);
}

}  // namespace run_context_test
}  // namespace orbitrove::update::testing
