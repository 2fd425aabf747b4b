// The updater's SkyMap Pro version keys: every "SkyMap Pro v<N>" from v5 up, in numeric order,
// names compared as the registry compares them, over a temporary store.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TempStore.h"
#include "host/SkymapHost.h"
#include "host/SkymapVersions.h"

namespace orbitrove::host {
namespace skymap_versions_test {

using settings::RootKey;
using testing::TempStore;

// Keys as SkyMap Pro leaves them once it ran: with their AltAzGrid key.
void CreateVersionKeys(TempStore& store, const std::vector<std::string>& names) {
    for (const std::string& name : names)
        store.createKey(RootKey::CurrentUser, HostKey(name, kAltAzGridKey));
}

TEST(LatestSkymapVersion, HighestNumberedKeyWins) {
    struct Case {
        std::vector<std::string> present;
        std::string expected;
    };
    const Case cases[] = {
        {{}, ""},
        {{"SkyMap Pro v5", "SkyMap Pro v6", "SkyMap Pro v7", "SkyMap Pro v8", "SkyMap Pro v9"}, "SkyMap Pro v9"},
        {{"SkyMap Pro v10"}, "SkyMap Pro v10"},
        {{"SkyMap Pro v12", "SkyMap Pro v9"}, "SkyMap Pro v12"},
        {{"SkyMap Pro v9", "SkyMap Pro v10", "SkyMap Pro v12"}, "SkyMap Pro v12"},
        {{"SkyMap Pro v99", "SkyMap Pro v100"}, "SkyMap Pro v100"},
        {{"SkyMap Pro v99999999999999999999999", "SkyMap Pro v100"}, "SkyMap Pro v99999999999999999999999"},
        // Below the first version SkyMap Pro kept its settings elsewhere.
        {{"SkyMap Pro v4"}, ""},
        {{"SkyMap Pro v0"}, ""},
        // Not of the form: ignored, whatever number they seem to carry.
        {{"SkyMap Pro v7", "SkyMap Pro v1x", "SkyMap Pro v010", "SkyMap Pro v-3", "SkyMap Pro v+11"}, "SkyMap Pro v7"},
        {{"SkyMap Pro v", "SkyMap Pro v 11", "SkyMap Pro v11 ", "SkyMap Pro  v11", "SkyMap Pro v1.2"}, ""},
        {{"SkyMap Pro v12a", "SkyMap Pro v\xD9\xA1\xD9\xA2", "SkyMap v12", "Other"}, ""},
        {{"SkyMap Pro v9", "SkyMap Pro v00012"}, "SkyMap Pro v9"},
        // The registry ignores ASCII case; the name comes back as stored.
        {{"SkyMap Pro v9", "SKYMAP PRO V12"}, "SKYMAP PRO V12"},
        {{"skymap pro v11"}, "skymap pro v11"},
        // The Kelvin sign is no 'k' to the registry either.
        {{"S\xE2\x84\xAAyMap Pro v12", "SkyMap Pro v6"}, "SkyMap Pro v6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.present));
        TempStore store;
        CreateVersionKeys(store, c.present);
        EXPECT_EQ(LatestSkymapVersion(store.locations()), c.expected);
    }
}

TEST(LatestSkymapVersion, OnlyKeysDirectlyBelowSkymapSoftwareCount) {
    TempStore store;
    store.createKey(RootKey::CurrentUser, "Software\\Other\\SkyMap Pro v12");
    store.createKey(RootKey::CurrentUser, HostKey("SkyMap Pro v6", "SkyMap Pro v12"));
    store.createKey(RootKey::CurrentUser, HostKey("SkyMap Pro v6", kAltAzGridKey));
    store.createKey(RootKey::LocalMachine, HostKey("SkyMap Pro v11"));
    EXPECT_EQ(LatestSkymapVersion(store.locations()), "SkyMap Pro v6");
}

// As the applet's keyExists: a store this process may only read opens no key.
TEST(LatestSkymapVersion, ReadOnlyStoreListsNothing) {
    TempStore store;
    CreateVersionKeys(store, {"SkyMap Pro v11"});
    store.locations().currentUserReadOnly = true;
    EXPECT_EQ(LatestSkymapVersion(store.locations()), "");
}

// A key without its AltAzGrid key takes no registration: it is never chosen, and the highest
// such key above the chosen one is named.
TEST(ChooseSkymapVersion, PassesOverKeysWithoutAltAzGrid) {
    struct Case {
        std::vector<std::string> registrable;
        std::vector<std::string> bare;  // without AltAzGrid
        VersionChoice expected;
    };
    const Case cases[] = {
        {{"SkyMap Pro v9"}, {"SkyMap Pro v12"}, {"SkyMap Pro v9", "SkyMap Pro v12"}},
        {{"SkyMap Pro v9"}, {"SkyMap Pro v10", "SkyMap Pro v12"}, {"SkyMap Pro v9", "SkyMap Pro v12"}},
        {{"SkyMap Pro v12"}, {"SkyMap Pro v9"}, {"SkyMap Pro v12", ""}},
        {{}, {"SkyMap Pro v12"}, {"", "SkyMap Pro v12"}},
        {{"SkyMap Pro v9"}, {"SkyMap Pro v4"}, {"SkyMap Pro v9", ""}},
    };
    for (const Case& c : cases) {
        TempStore store;
        CreateVersionKeys(store, c.registrable);
        for (const std::string& name : c.bare)
            store.createKey(RootKey::CurrentUser, HostKey(name, kCometKey));
        const VersionChoice choice = ChooseSkymapVersion(store.locations());
        EXPECT_EQ(choice.version, c.expected.version) << c.expected.passedOver;
        EXPECT_EQ(choice.passedOver, c.expected.passedOver) << c.expected.version;
        EXPECT_EQ(LatestSkymapVersion(store.locations()), c.expected.version);
    }
}

TEST(FindSkymapVersion, MatchesAsTheRegistryComparesNames) {
    TempStore store;
    CreateVersionKeys(store, {"SkyMap Pro v11", "skymap pro v4"});
    struct Case {
        std::string asked;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"SkyMap Pro v11", "SkyMap Pro v11"},
        {"SKYMAP PRO V11", "SkyMap Pro v11"},
        {"SkyMap Pro v4", "skymap pro v4"},  // a chosen key may be any version
        {"SkyMap Pro v12", std::nullopt},
        {"SkyMap Pro v11 ", std::nullopt},
        {"S\xE2\x84\xAAyMap Pro v11", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(FindSkymapVersion(store.locations(), c.asked), c.found);
    }
}

TEST(VersionNumber, DigitsOfThePlainDecimalOnly) {
    EXPECT_EQ(VersionNumber("SkyMap Pro v12"), std::optional<std::string_view>("12"));
    EXPECT_EQ(VersionNumber("sKYMAP pRO V0"), std::optional<std::string_view>("0"));
    for (const char* junk : {"SkyMap Pro v", "SkyMap Pro v012", "SkyMap Pro v-1", "SkyMap Pro v1x", "SkyMap Pro v12\n"})
        EXPECT_EQ(VersionNumber(junk), std::nullopt) << junk;
    EXPECT_TRUE(VersionBelow("9", "10"));
    EXPECT_TRUE(VersionBelow("99", "100"));
    EXPECT_FALSE(VersionBelow("12", "12"));
    EXPECT_FALSE(VersionBelow("12", "11"));
}

}  // namespace skymap_versions_test
}  // namespace orbitrove::host
