// Which SkyMap Pro settings key a run registers into: the latest "SkyMap Pro v<N>" found, or the
// one the setting SkyMapKey names, which must exist; and what --status says of it.
#include <optional>

#include "UpdaterFixture.h"
#include "host/SkymapHost.h"
#include "update/UpdaterSettings.h"

namespace orbitrove::update::testing {
namespace skymap_key_test {

const std::string kV9 = "SkyMap Pro v9";
const std::string kV10 = "SkyMap Pro v10";
const std::string kV12 = "SkyMap Pro v12";

class SkymapKey : public UpdaterFixture {
protected:
    void SetUp() override {
        UpdaterFixture::SetUp();
        https_->setRoutes("{\"/c\": {\"body\": \"" + JsonText(Comets(1)) + "\"}}");
        setSource(catalog::Kind::Comet, https_->url("/c"));
    }
    void install(const std::string& version) {
        for (const char* sub : {host::kAltAzGridKey, host::kCometKey, host::kAsteroidKey, host::kEarthSatKey})
            store_.createKey(settings::RootKey::CurrentUser, host::HostKey(version, sub));
    }
    // A version key SkyMap Pro never ran with: its catalogue keys, but no AltAzGrid key.
    void installWithoutAltAzGrid(const std::string& version) {
        for (const char* sub : {host::kCometKey, host::kAsteroidKey, host::kEarthSatKey})
            store_.createKey(settings::RootKey::CurrentUser, host::HostKey(version, sub));
    }
    void choose(const std::string& name) {
        store_.setString(std::string(kUpdaterKey), std::string(kSkymapKeyValue), name);
    }
    std::optional<std::string> registeredComet(const std::string& version) {
        return store_.string(host::HostKey(version, host::kCometKey), host::kCatalogValue);
    }
    std::string cometPath() const { return (downloads_ / "comet.cat").string(); }
};

TEST_F(SkymapKey, WithoutTheSettingTheHighestVersionIsRegistered) {
    for (const std::string& version : {kV9, kV10, kV12})
        install(version);
    const RunResult result = run({"comet"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(registeredComet(kV12), cometPath());
    EXPECT_EQ(registeredComet(kV9), std::nullopt);
    EXPECT_EQ(registeredComet(kV10), std::nullopt);
}

// The setting names the key to use, in any ASCII case as the registry reads names; empty is
// unset, as the applet reads every empty setting.
struct Chosen {
    std::string setting;
    std::string registeredInto;
    std::string untouched;
};

void PrintTo(const Chosen& c, std::ostream* os) { *os << "SkyMapKey \"" << c.setting << '"'; }

class ChosenKey : public SkymapKey, public ::testing::WithParamInterface<Chosen> {};

TEST_P(ChosenKey, RegistersIntoTheKeyItNames) {
    install(kV9);
    install(kV12);
    choose(GetParam().setting);
    const RunResult result = run({"comet"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(registeredComet(GetParam().registeredInto), cometPath());
    EXPECT_EQ(registeredComet(GetParam().untouched), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Settings, ChosenKey,
                         ::testing::Values(Chosen{kV9, kV9, kV12}, Chosen{"sKYmAP pRO V9", kV9, kV12},
                                           Chosen{"", kV12, kV9}));

// A chosen key that is wrong stops the run before any fetch: the old catalogue stays, nothing
// is registered, and the message names the setting.
TEST_F(SkymapKey, AWrongSettingFetchesAndRegistersNothing) {
    struct Case {
        std::optional<std::string> setting;  // none: a DWORD
        std::string said;
    };
    const Case cases[] = {
        {"SkyMap Pro v11", "names HKCU\\Software\\SkyMap Software\\SkyMap Pro v11, which does not exist"},
        {"SkyMap Pro v4", "names HKCU\\Software\\SkyMap Software\\SkyMap Pro v4, which does not exist"},
        {"SkyMap Pro v011", "is the string \"SkyMap Pro v011\": it must be a string of the form"},
        {"v12", "is the string \"v12\": it must be"},
        {"SkyMap Pro v12 ", "is the string \"SkyMap Pro v12 \": it must be"},
        {"SkyMap Pro v-12", "\"SkyMap Pro v-12\": it must be"},
        {"HKCU\\Software\\SkyMap Software\\SkyMap Pro v12", "\"HKCU\\Software\\SkyMap Software\\SkyMap Pro v12\": it"},
        {std::nullopt, "\"SkyMapKey\" is 12: it must be a string"},
    };
    install(kV9);
    install(kV12);
    WriteFile(downloads_ / "comet.cat", "old comets\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        if (c.setting)
            choose(*c.setting);
        else
            store_.setDword(std::string(kUpdaterKey), std::string(kSkymapKeyValue), 12);
        const RunResult result = run({"comet", "--force"});
        EXPECT_EQ(result.status, cli::kUsageOrSettings);
        EXPECT_NE(result.err.find("\"SkyMapKey\""), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(https_->requests().size(), 0u);
    EXPECT_EQ(ReadFile(downloads_ / "comet.cat"), "old comets\n");
    EXPECT_EQ(registeredComet(kV9), std::nullopt);
    EXPECT_EQ(registeredComet(kV12), std::nullopt);
}

// A key without its AltAzGrid key takes no path: it is passed over, and when it is all there is or
// the setting names it, the run says so by name instead of reporting a registration that never was.
struct Unregistrable {
    const char* name;
    std::string setting;
    int status;
    bool withV9;        // a registrable v9 beside the v12 without AltAzGrid
    bool registeredIntoV9;
    std::string said;  // on standard error
    std::string statusLine;
};

class KeyWithoutAltAzGrid : public SkymapKey, public ::testing::WithParamInterface<Unregistrable> {};

TEST_P(KeyWithoutAltAzGrid, IsNeverChosenSilently) {
    const Unregistrable& c = GetParam();
    if (c.withV9)
        install(kV9);
    installWithoutAltAzGrid(kV12);
    choose(c.setting);

    const RunResult result = run({"comet"});
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    EXPECT_EQ(registeredComet(kV12), std::nullopt);
    EXPECT_EQ(registeredComet(kV9), c.registeredIntoV9 ? std::optional(cometPath()) : std::nullopt);

    const RunResult status = run({"--status"});
    EXPECT_NE(status.out.find(c.statusLine), std::string::npos) << status.out << status.err;
}

const std::string kV12Key = "HKCU\\Software\\SkyMap Software\\SkyMap Pro v12";
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyWithoutAltAzGrid,
    ::testing::Values(
        Unregistrable{"BesideARegistrableOne", "", 0, true, true, "",
                      "Registers into HKCU\\Software\\SkyMap Software\\SkyMap Pro v9 (" + kV12Key +
                          " has no AltAzGrid key, so it is passed over)\n"},
        Unregistrable{"Alone", "", 1, false, false,
                      "SkyMap Pro was not told of it: " + kV12Key + " has no AltAzGrid key",
                      "Registers nowhere: " + kV12Key + " has no AltAzGrid key\n"},
        Unregistrable{"NamedBySetting", "SkyMap Pro v12", 2, true, false,
                      "\"SkyMapKey\" names a key that cannot be used: " + kV12Key + " has no AltAzGrid key", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The table, then the key a run would register into.
TEST_F(SkymapKey, StatusSaysWhereTheCataloguesAreRegistered) {
    struct Case {
        std::vector<std::string> installed;
        std::string setting;
        std::string line;
    };
    const Case cases[] = {
        {{}, "", "Registers nowhere: no SkyMap Pro settings key (HKCU\\Software\\SkyMap Software\\SkyMap Pro v<N>) was found\n"},
        {{kV9, kV12}, "", "Registers into HKCU\\Software\\SkyMap Software\\SkyMap Pro v12\n"},
        {{kV9, kV12}, "skymap pro v9",
         "Registers into HKCU\\Software\\SkyMap Software\\SkyMap Pro v9 (chosen by the setting SkyMapKey)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        for (const std::string& version : c.installed)
            install(version);
        choose(c.setting);
        const RunResult result = run({"--status"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        ASSERT_GE(result.out.size(), c.line.size());
        EXPECT_EQ(result.out.substr(result.out.size() - c.line.size()), c.line) << result.out;
        EXPECT_EQ(result.out.find("file "), 0u) << "the table comes first";
    }
}

TEST_F(SkymapKey, StatusWithAWrongSettingShowsTheTableAndTheFault) {
    install(kV12);
    choose("SkyMap Pro v11");
    const RunResult result = run({"--status"});
    EXPECT_EQ(result.status, cli::kUsageOrSettings);
    EXPECT_EQ(result.out.find("file "), 0u) << result.out;
    EXPECT_EQ(result.out.find("Registers"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("names HKCU\\Software\\SkyMap Software\\SkyMap Pro v11, which does not exist"),
              std::string::npos)
        << result.err;
}

}  // namespace skymap_key_test
}  // namespace orbitrove::update::testing
