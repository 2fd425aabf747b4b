// SkyMap Pro detection, its Data directory and the catalogue paths written into its settings,
// each over a temporary store.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "RecordingDialogs.h"
#include "TempStore.h"
#include "host/SkymapHost.h"
#include "settings/AppSettings.h"
#include "settings/Registry.h"

namespace orbitrove::host {
namespace skymap_host_test {

using ports::DialogKind;
using settings::RootKey;
using settings::ValueType;
using testing::RecordingDialogs;
using testing::TempStore;
namespace keys = settings::keys;
namespace values = settings::values;

const std::string kV7 = "SkyMap Pro v7";

// Runs f and turns its outcome into a value: the message of a RegistryError, or nothing when f
// returns normally. A table can then hold "no error" and an exact message in one field. Exceptions
// of other types pass through and fail the test.
template <typename F>
std::optional<std::string> RegistryErrorOf(F&& f) {
    try {
        f();
    } catch (const settings::RegistryError& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

// The three registered values below a version's key.
struct Registered {
    // Nothing means that the value, or the key above it, does not exist; that is different from a
    // stored empty string.
    std::optional<std::string> comet, asteroid, satellite;
    bool operator==(const Registered&) const = default;
};

// The comet and asteroid paths share one value name and differ only in their subkey, while the
// satellite path has a value name of its own. A missing subkey reads as nothing, so this also
// works for stores that lack some of the keys.
Registered ReadRegistered(TempStore& store, const std::string& version) {
    return {store.string(HostKey(version, kCometKey), kCatalogValue),
            store.string(HostKey(version, kAsteroidKey), kCatalogValue),
            store.string(HostKey(version, kEarthSatKey), kTleFileValue)};
}

// GoogleTest finds this function through the argument's namespace, so it has to stay in the
// namespace of Registered. Stored text is printed in quotes and a missing value as (none), which
// keeps an empty string apart from no value in a failure message.
void PrintTo(const Registered& r, std::ostream* os) {
    auto show = [](const std::optional<std::string>& v) { return v ? '"' + *v + '"' : std::string("(none)"); };
    *os << "{comet " << show(r.comet) << ", asteroid " << show(r.asteroid) << ", satellite " << show(r.satellite)
        << "}";
}

// ---------------------------------------------------------------------------------------------
// CheckSkymapVersion

TEST(CheckSkymapVersion, HighestOfFiveToNineWins) {
    struct Case {
        std::vector<std::string> present;  // version key names
        std::string expected;
    };
    // Only versions five to nine count, so v7 beside v10 gives v7, and v10 alone gives the same
    // empty result as a store without any version key.
    const Case cases[] = {
        {{}, ""},
        {{"SkyMap Pro v5"}, "SkyMap Pro v5"},
        {{"SkyMap Pro v6", "SkyMap Pro v8"}, "SkyMap Pro v8"},
        {{"SkyMap Pro v5", "SkyMap Pro v6", "SkyMap Pro v7", "SkyMap Pro v8", "SkyMap Pro v9"}, "SkyMap Pro v9"},
        {{"SkyMap Pro v10"}, ""},
        {{"SkyMap Pro v4", "SkyMap Pro v10"}, ""},
        {{"SkyMap Pro v7", "SkyMap Pro v10"}, "SkyMap Pro v7"},
        // Later versions are the updater's to find; the applet keeps to its five.
        {{"SkyMap Pro v7", "SkyMap Pro v12"}, "SkyMap Pro v7"},
        {{"SkyMap Pro v12"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.present));
        // Each case gets its own store, as a version key left from an earlier case would change
        // which one is the highest.
        TempStore store;
        for (const std::string& name : c.present)
            store.createKey(RootKey::CurrentUser, HostKey(name));
        RecordingDialogs dialogs;
        EXPECT_EQ(CheckSkymapVersion(store.locations(), dialogs), c.expected);
        // An empty result goes together with exactly one warning, and a found version with none.
        // The count is asserted before shown[0] is read, because indexing an empty list would be
        // undefined.
        if (c.expected.empty()) {
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].kind, DialogKind::Warning);
            EXPECT_EQ(dialogs.shown[0].caption, "Warning");
            EXPECT_EQ(dialogs.shown[0].buttons, ports::DialogButtons::Ok);
            EXPECT_EQ(dialogs.shown[0].text,
                      "It appears that SkyMap Pro is not installed correctly on your computer.  \r\n"
                      "You may however still use this programme to download data.");
        } else {
            EXPECT_TRUE(dialogs.shown.empty());
        }
    }
}

TEST(CheckSkymapVersion, WritesGoBelowTheDetectedVersion) {
    TempStore store;
    // Both versions get the full set of subkeys, so UpdateReg could write below either; only the
    // name handed over by the detection decides.
    for (const char* version : {"SkyMap Pro v6", "SkyMap Pro v8"})
        for (const char* sub : {kAltAzGridKey, kCometKey, kAsteroidKey, kEarthSatKey})
            store.createKey(RootKey::CurrentUser, HostKey(version, sub));
    store.setString(keys::kPath, values::kSetPath, "/sky");
    store.setString(keys::kAst, values::kAsteroidType, "SkyMap.cat");
    RecordingDialogs dialogs;
    UpdateReg(store.locations(), CheckSkymapVersion(store.locations(), dialogs));
    EXPECT_EQ(ReadRegistered(store, "SkyMap Pro v8"),
              (Registered{"/sky/comet.cat", "/sky/SkyMap.cat", "/sky/satellite.tle"}));
    // Three missing values: the lower version's keys exist but must stay without any path.
    EXPECT_EQ(ReadRegistered(store, "SkyMap Pro v6"), Registered{});
}

// ---------------------------------------------------------------------------------------------
// UpdateReg

TEST(UpdateReg, RegistersWhatTheStoreAllows) {
    struct Case {
        const char* name;
        std::string version;                    // passed to UpdateReg
        std::vector<const char*> subkeys;       // present below v7
        std::optional<std::string> directory;   // "setpath"; nothing: no "Path" key
        std::optional<std::string> type;        // "type"; nothing: no "Ast" key
        // Read below v7 in all cases, also in the one that passes an empty version, where the v7
        // keys exist and must stay as they were.
        Registered expected;
        std::optional<std::string> error;
    };
    const std::vector<const char*> all = {kAltAzGridKey, kCometKey, kAsteroidKey, kEarthSatKey};
    const std::string old = "/old/asteroids.cat";  // SkyMap Pro's asteroid value before the call
    // The expected values show the order of the writes: comet, then asteroid, then satellite.
    // Without AltAzGrid nothing is attempted. A missing subkey is an error only when its write is
    // due, so a missing Asteroid fails for SkyMap.cat but not for ASTORB.DAT. An error ends the
    // call without undoing earlier writes: with Asteroid missing, the comet path stays and the
    // satellite path is never written.
    const Case cases[] = {
        {"standard type", kV7, all, "D:/Sky", "SkyMap.cat",
         {"D:/Sky/comet.cat", "D:/Sky/SkyMap.cat", "D:/Sky/satellite.tle"}, std::nullopt},
        {"no AltAzGrid writes nothing", kV7, {kCometKey, kAsteroidKey, kEarthSatKey}, "/sky", "SkyMap.cat",
         {std::nullopt, old, std::nullopt}, std::nullopt},
        {"no version writes nothing", "", all, "/sky", "SkyMap.cat", {std::nullopt, old, std::nullopt}, std::nullopt},
        {"MPCORB leaves the asteroid value alone", kV7, all, "/sky", "MPCORB.DAT",
         {"/sky/comet.cat", old, "/sky/satellite.tle"}, std::nullopt},
        {"type in other letter case matches nothing", kV7, all, "/sky", "skymap.cat",
         {"/sky/comet.cat", old, "/sky/satellite.tle"}, std::nullopt},
        {"no Ast key", kV7, all, "/sky", std::nullopt, {"/sky/comet.cat", old, "/sky/satellite.tle"}, std::nullopt},
        {"missing Asteroid, standard type", kV7, {kAltAzGridKey, kCometKey, kEarthSatKey}, "/sky", "SkyMap.cat",
         {"/sky/comet.cat", std::nullopt, std::nullopt}, "Failed to set data for 'Catalog'"},
        {"missing Asteroid, ASTORB", kV7, {kAltAzGridKey, kCometKey, kEarthSatKey}, "/sky", "ASTORB.DAT",
         {"/sky/comet.cat", std::nullopt, "/sky/satellite.tle"}, std::nullopt},
        {"missing EarthSat", kV7, {kAltAzGridKey, kCometKey, kAsteroidKey}, "/sky", "SkyMap.cat",
         {"/sky/comet.cat", "/sky/SkyMap.cat", std::nullopt}, "Failed to set data for 'TLEFile'"},
        {"missing Comet", kV7, {kAltAzGridKey, kAsteroidKey, kEarthSatKey}, "/sky", "SkyMap.cat",
         {std::nullopt, old, std::nullopt}, "Failed to set data for 'Catalog'"},
        {"no download directory", kV7, all, std::nullopt, "SkyMap.cat", {std::nullopt, old, std::nullopt},
         std::nullopt},
        {"empty download directory", kV7, all, "", "SkyMap.cat", {std::nullopt, old, std::nullopt}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempStore store;
        for (const char* sub : c.subkeys)
            store.createKey(RootKey::CurrentUser, HostKey(kV7, sub));
        // The search compares pointers, not text. It works because the subkey lists are built from
        // the same constants; a literal with equal text might not match. The old value is stored
        // only when the key is wanted, since storing a value also creates its key.
        if (std::find(c.subkeys.begin(), c.subkeys.end(), kAsteroidKey) != c.subkeys.end())
            store.setString(HostKey(kV7, kAsteroidKey), kCatalogValue, old);
        if (c.directory)
            store.setString(keys::kPath, values::kSetPath, *c.directory);
        if (c.type)
            store.setString(keys::kAst, values::kAsteroidType, *c.type);

        // For cases without an error the expected value is nothing, so an unexpected RegistryError
        // shows up here with its message.
        EXPECT_EQ(RegistryErrorOf([&] { UpdateReg(store.locations(), c.version); }), c.error);
        EXPECT_EQ(ReadRegistered(store, kV7), c.expected);
        // Checks all four subkeys both ways: those that were present still exist, and those that
        // were missing have not been created by a failed or skipped write.
        for (const char* sub : all)
            EXPECT_EQ(store.keyExists(HostKey(kV7, sub)),
                      std::find(c.subkeys.begin(), c.subkeys.end(), sub) != c.subkeys.end())
                << sub << ": no SkyMap Pro key is created";
        EXPECT_EQ(store.keyExists(keys::kAst), c.type.has_value()) << "the Ast read never creates the key";
    }
}

TEST(UpdateReg, WritesNulTerminatedStrings) {
    TempStore store;
    for (const char* sub : {kAltAzGridKey, kCometKey, kAsteroidKey, kEarthSatKey})
        store.createKey(RootKey::CurrentUser, HostKey(kV7, sub));
    store.setString(keys::kPath, values::kSetPath, "/sky");
    UpdateReg(store.locations(), kV7);
    // The path has 14 characters and the stored data must have 15 bytes, the last one zero. The
    // raw value is compared, type included, so a missing terminator cannot go unnoticed.
    const std::string text = "/sky/comet.cat";
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    EXPECT_EQ(store.value(RootKey::CurrentUser, HostKey(kV7, kCometKey), kCatalogValue),
              (settings::Value{ValueType::String, bytes}));
}

TEST(UpdateReg, MistypedValuesEndItAtTheRead) {
    struct Case {
        const char* name;
        bool dwordSetpath;
        std::string error;
        std::optional<std::string> comet;
    };
    // The two rows show when each value is read. A mistyped setpath stops the call before any
    // write, while the type is read only after the comet path has been stored, so that path
    // remains.
    const Case cases[] = {
        {"setpath", true, "Invalid data type for 'setpath'", std::nullopt},
        {"type", false, "Invalid data type for 'type'", "/sky/comet.cat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempStore store;
        for (const char* sub : {kAltAzGridKey, kCometKey, kAsteroidKey, kEarthSatKey})
            store.createKey(RootKey::CurrentUser, HostKey(kV7, sub));
        if (c.dwordSetpath)
            store.setDword(keys::kPath, values::kSetPath, 1);
        else
            store.setString(keys::kPath, values::kSetPath, "/sky");
        // The type is mistyped in both cases. In the first one the error still names setpath,
        // which shows that setpath is read first.
        store.setDword(keys::kAst, values::kAsteroidType, 0);
        EXPECT_EQ(RegistryErrorOf([&] { UpdateReg(store.locations(), kV7); }), c.error);
        EXPECT_EQ(ReadRegistered(store, kV7), (Registered{c.comet, std::nullopt, std::nullopt}));
    }
}

// ---------------------------------------------------------------------------------------------
// CheckSkymapInstallPath

TEST(CheckSkymapInstallPath, FindsTheDataDirectoryOrKeepsTheArgument) {
    // There are three outcomes. A Data folder beside the registered program is returned. If the
    // App Paths key can be used but leads to no such folder, the caller's argument is kept and a
    // message shown. If the key is missing or the machine store is read-only, the download path is
    // returned without a message.
    struct Case {
        const char* name;
        std::optional<std::string> value;  // App Paths default, "@" standing for the scratch folder
        ValueType type = ValueType::String;
        std::vector<std::string> folders;  // created below the scratch folder
        bool readOnlyMachine = false;
        std::string expected;              // "@" for the scratch folder; "=arg" keeps, "=dl" downloadPath
        bool message = false;
        bool keyOnly = false;              // App Paths key without a default value
        bool dataIsFile = false;           // "SkyMap Pro/Data" is a plain file
    };
    // The stored program path is cut at its last separator and "Data" is added: "@/SkyMap
    // Pro/SkyMap32.exe" gives "@/SkyMap Pro/Data", and "@/SkyMap/" gives "@/SkyMap/Data". Quote
    // marks are not stripped, so a quoted path leads to no folder. A plain file named Data does
    // not count either.
    const Case cases[] = {
        {"no App Paths key", std::nullopt, ValueType::String, {}, false, "=dl"},
        {"Data beside the program", "@/SkyMap Pro/SkyMap32.exe", ValueType::String, {"SkyMap Pro/Data"}, false,
         "@/SkyMap Pro/Data"},
        {"expandable string taken as stored", "@/SkyMap Pro/SkyMap32.exe", ValueType::ExpandString,
         {"SkyMap Pro/Data"}, false, "@/SkyMap Pro/Data"},
        {"no Data directory", "@/SkyMap Pro/SkyMap32.exe", ValueType::String, {"SkyMap Pro"}, false, "=arg", true},
        {"trailing separator", "@/SkyMap/", ValueType::String, {"SkyMap/Data"}, false, "@/SkyMap/Data"},
        {"quote marks kept", "\"@/SkyMap Pro/SkyMap32.exe\"", ValueType::String, {"SkyMap Pro/Data"}, false, "=arg",
         true},
        {"Data is a file", "@/SkyMap Pro/SkyMap32.exe", ValueType::String, {"SkyMap Pro"}, false, "=arg", true,
         false, true},
        {"no separator", "SkyMap32.exe", ValueType::String, {}, false, "=arg", true},
        {"empty value", "", ValueType::String, {}, false, "=arg", true},
        {"no default value", std::nullopt, ValueType::String, {}, false, "=arg", true, true},
        {"read-only machine store", "@/SkyMap Pro/SkyMap32.exe", ValueType::String, {"SkyMap Pro/Data"}, true,
         "=dl"},
        {"read-only and no key", std::nullopt, ValueType::String, {}, true, "=dl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempStore store;
        const std::string scratch = store.dir().string();
        // The scratch folder's path is known only at run time, so the table writes "@" for it, and
        // both the stored value and the expected directory pass through here.
        auto expand = [&](std::string text) {
            for (auto at = text.find('@'); at != std::string::npos; at = text.find('@'))
                text.replace(at, 1, scratch);
            return text;
        };
        for (const std::string& folder : c.folders)
            std::filesystem::create_directories(store.dir() / folder);
        // This has to follow the folder loop, because opening a stream does not create the parent
        // folder "SkyMap Pro".
        if (c.dataIsFile)
            std::ofstream(store.dir() / "SkyMap Pro" / "Data") << "x";
        // Sets up one of three states: a default value, the key without one, or no key at all. An
        // empty string in the table still counts as a stored value.
        if (c.value)
            store.setString(RootKey::LocalMachine, kAppPathsKey, "", expand(*c.value), c.type);
        else if (c.keyOnly)
            store.createKey(RootKey::LocalMachine, kAppPathsKey);
        if (c.readOnlyMachine) {
            // locations() gives access to the store's own settings, so the flag set here is seen
            // by the call below.
            store.locations().localMachineReadOnly = true;
        }

        // A text that no case could produce, so that an argument left alone can be told from one
        // set to the download path.
        std::string dir = "caller's";
        RecordingDialogs dialogs;
        CheckSkymapInstallPath(store.locations(), dir, "/downloads", dialogs);
        const std::string expected = c.expected == "=arg" ? "caller's"
                                     : c.expected == "=dl" ? "/downloads"
                                                           : expand(c.expected);
        EXPECT_EQ(dir, expected);
        if (c.message) {
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].kind, DialogKind::Plain);
            EXPECT_EQ(dialogs.shown[0].caption, "Orbitrove");
            EXPECT_EQ(dialogs.shown[0].text, "SkyMap Data directory does not exist");
        } else {
            EXPECT_TRUE(dialogs.shown.empty());
        }
    }
}

TEST(CheckSkymapInstallPath, MistypedAppPathsValueNamesTheDefaultValue) {
    TempStore store;
    store.setDword(RootKey::LocalMachine, kAppPathsKey, "", 1);
    std::string dir;
    RecordingDialogs dialogs;
    // The message quotes the name of the value that was read, which for a key's default value is
    // empty. The error leaves the call before the Data folder is judged, hence no dialog.
    EXPECT_EQ(RegistryErrorOf([&] { CheckSkymapInstallPath(store.locations(), dir, "/downloads", dialogs); }),
              "Invalid data type for ''");
    EXPECT_TRUE(dialogs.shown.empty());
}

// ---------------------------------------------------------------------------------------------
// CheckSkymapAstCat

class RecordingSelector : public AsteroidTypeSelector {
public:
    explicit RecordingSelector(int index) : index_(index) {}
    int selectedIndex() const override { return index_; }
    // Notes the call and also moves the index, so a later selectedIndex() answers as a real
    // control would.
    void selectIndex(int index) override {
        selected.push_back(index);
        index_ = index;
    }
    // Holds only the selections made through selectIndex; the index given to the constructor is
    // not among them. An empty list therefore means that the tested code selected nothing.
    std::vector<int> selected;

private:
    int index_;
};

TEST(CheckSkymapAstCat, DefaultsAnEmptyCatalogThenSelectsTheStoredType) {
    struct Case {
        const char* name;
        std::string version;
        bool asteroidKey;
        std::optional<std::string> catalog;  // SkyMap Pro's asteroid "Catalog" before
        std::string downloadPath;
        std::optional<std::string> type;     // the applet's "type"; nothing: no "Ast" key
        int initialIndex;
        std::optional<std::string> expectedCatalog;
        std::vector<int> expectedSelections;
    };
    // Two independent steps are covered. The default path is written only when the catalogue is
    // empty or missing and there is a version, an Asteroid key and a download directory. The
    // selection then follows the stored type: ASTORB.DAT with index 0 selected gives {2},
    // SkyMap.cat with index 0 already selected gives {}, and an unknown type leaves the index
    // alone.
    const Case cases[] = {
        {"empty catalog gets the default whatever the type", kV7, true, "", "/dl", "ASTORB.DAT", 0, "/dl/SkyMap.cat",
         {2}},
        {"missing catalog gets the default", kV7, true, std::nullopt, "/dl", "MPCORB.DAT", 0, "/dl/SkyMap.cat", {1}},
        {"non-empty catalog left alone", kV7, true, "C:/elsewhere/x.cat", "/dl", "SkyMap.cat", 1,
         "C:/elsewhere/x.cat", {0}},
        {"same index selects nothing", kV7, true, "x", "/dl", "SkyMap.cat", 0, "x", {}},
        {"no version writes nothing", "", true, "", "/dl", "MPCORB.DAT", 0, "", {1}},
        {"no Asteroid key", kV7, false, std::nullopt, "/dl", "ASTORB.DAT", 1, std::nullopt, {2}},
        {"empty download directory writes nothing", kV7, true, "", "", "SkyMap.cat", 2, "", {0}},
        {"letter case matches nothing", kV7, true, "x", "/dl", "mpcorb.dat", 0, "x", {}},
        {"empty type selects nothing", kV7, true, "x", "/dl", "", 2, "x", {}},
        {"no Ast key", kV7, true, "x", "/dl", std::nullopt, 1, "x", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempStore store;
        // The version key exists in all cases, so the case without an Asteroid key lacks just that
        // one subkey.
        store.createKey(RootKey::CurrentUser, HostKey(kV7));
        if (c.asteroidKey)
            store.createKey(RootKey::CurrentUser, HostKey(kV7, kAsteroidKey));
        if (c.catalog)
            store.setString(HostKey(kV7, kAsteroidKey), kCatalogValue, *c.catalog);
        if (c.type)
            store.setString(keys::kAst, values::kAsteroidType, *c.type);
        RecordingSelector selector(c.initialIndex);
        CheckSkymapAstCat(store.locations(), c.version, c.downloadPath, selector);
        EXPECT_EQ(store.string(HostKey(kV7, kAsteroidKey), kCatalogValue), c.expectedCatalog);
        EXPECT_EQ(selector.selected, c.expectedSelections);
        // Holds even for the case that starts without the key. This differs from UpdateReg, whose
        // read of the same value leaves a missing key missing.
        EXPECT_TRUE(store.keyExists(keys::kAst)) << "the type read creates the key";
        EXPECT_EQ(store.keyExists(HostKey(kV7, kAsteroidKey)), c.asteroidKey);
    }
}

TEST(CheckSkymapAstCat, MistypedCatalogStopsBeforeTheSelection) {
    TempStore store;
    // Storing the number creates the Asteroid key too, so the call gets as far as reading the
    // catalogue value.
    store.setDword(HostKey(kV7, kAsteroidKey), kCatalogValue, 0);
    store.setString(keys::kAst, values::kAsteroidType, "MPCORB.DAT");
    // Starting at 0 with MPCORB.DAT stored, a selection of index 1 would be due. The empty list
    // below thus proves that the error came first.
    RecordingSelector selector(0);
    EXPECT_EQ(RegistryErrorOf([&] { CheckSkymapAstCat(store.locations(), kV7, "/dl", selector); }),
              "Invalid data type for 'Catalog'");
    EXPECT_TRUE(selector.selected.empty());
}

// The selection's click handler reads the registry itself while the selection runs.
TEST(CheckSkymapAstCat, SelectorMayUseTheRegistry) {
    // No Asteroid key is set up, so the catalogue step has nothing to write and only the selection
    // matters here.
    TempStore store;
    store.setString(keys::kAst, values::kAsteroidType, "SkyMap.cat");
    store.setDword(keys::kFD, values::kAsteroidSave, 1);
    struct ReadingSelector : RecordingSelector {
        ReadingSelector(int index, const settings::StoreLocations& locations)
            : RecordingSelector(index), locations(locations) {}
        // Runs inside CheckSkymapAstCat and reads the store again from there. The base class
        // records the selection first; saved turns true only if this nested read finds the stored
        // 1.
        void selectIndex(int index) override {
            RecordingSelector::selectIndex(index);
            saved = settings::ReadAsteroidFloppyChoice(locations);
        }
        // Only a reference is kept, so the store has to outlive the selector; it is declared first
        // and destroyed last.
        const settings::StoreLocations& locations;
        bool saved = false;
    } selector(2, store.locations());
    CheckSkymapAstCat(store.locations(), kV7, "/dl", selector);
    EXPECT_EQ(selector.selected, std::vector<int>{0});
    EXPECT_TRUE(selector.saved);
}

// ---------------------------------------------------------------------------------------------
// RegisterAsteroidCatalog

TEST(RegisterAsteroidCatalog, RegistersTheChosenTypesPath) {
    // The state of the installation: no App Paths key, a program folder with Data in it, or a
    // program folder without it.
    enum class Host { NoAppPaths, WithData, WithoutData };
    struct Case {
        const char* name;
        std::string type;
        Host host;
        std::string version;
        bool asteroidKey;
        std::string downloadPath;
        std::optional<std::string> expected;  // "@" stands for the scratch folder
        bool message;
    };
    const std::string old = "/old.cat";
    // SkyMap.cat is registered in the download directory and the two other types in the Data
    // folder. Without App Paths the Data lookup falls back to the download path, giving
    // "/dl/MPCORB.DAT". Without a Data folder the message appears for all types, but only
    // SkyMap.cat is still registered. An empty directory leaves the old value in place.
    const Case cases[] = {
        {"standard type, Data present", "SkyMap.cat", Host::WithData, kV7, true, "/dl", "/dl/SkyMap.cat", false},
        {"MPCORB in Data", "MPCORB.DAT", Host::WithData, kV7, true, "/dl", "@/SkyMap Pro/Data/MPCORB.DAT", false},
        {"ASTORB in Data", "ASTORB.DAT", Host::WithData, kV7, true, "/dl", "@/SkyMap Pro/Data/ASTORB.DAT", false},
        {"MPCORB without App Paths falls back", "MPCORB.DAT", Host::NoAppPaths, kV7, true, "/dl", "/dl/MPCORB.DAT",
         false},
        {"standard type still registered when Data is missing", "SkyMap.cat", Host::WithoutData, kV7, true, "/dl",
         "/dl/SkyMap.cat", true},
        {"ASTORB without Data writes nothing", "ASTORB.DAT", Host::WithoutData, kV7, true, "/dl", old, true},
        {"no version still tests the Data directory", "MPCORB.DAT", Host::WithoutData, "", true, "/dl", old, true},
        {"no Asteroid key", "MPCORB.DAT", Host::WithData, kV7, false, "/dl", std::nullopt, false},
        {"standard type, no download directory", "SkyMap.cat", Host::WithData, kV7, true, "", old, false},
        {"MPCORB, no download directory, no App Paths", "MPCORB.DAT", Host::NoAppPaths, kV7, true, "", old, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempStore store;
        const std::string scratch = store.dir().string();
        if (c.host != Host::NoAppPaths) {
            store.setString(RootKey::LocalMachine, kAppPathsKey, "", scratch + "/SkyMap Pro/SkyMap32.exe");
            std::filesystem::create_directories(store.dir() / "SkyMap Pro");
            if (c.host == Host::WithData)
                std::filesystem::create_directories(store.dir() / "SkyMap Pro" / "Data");
        }
        store.createKey(RootKey::CurrentUser, HostKey(kV7));
        // Storing the old path also creates the Asteroid key. Without it the value reads as
        // nothing, and must still do so after the call.
        if (c.asteroidKey)
            store.setString(HostKey(kV7, kAsteroidKey), kCatalogValue, old);

        RecordingDialogs dialogs;
        // No case may raise a registry error, not even the one without an Asteroid key, which
        // UpdateReg reports as an error when it has a path to write there.
        EXPECT_EQ(RegistryErrorOf(
                      [&] { RegisterAsteroidCatalog(store.locations(), c.type, c.version, c.downloadPath, dialogs); }),
                  std::nullopt);
        std::optional<std::string> expected = c.expected;
        // Only a leading "@" is a mark here. The test for a value comes first because a case may
        // expect none.
        if (expected && expected->front() == '@')
            expected = scratch + expected->substr(1);
        EXPECT_EQ(store.string(HostKey(kV7, kAsteroidKey), kCatalogValue), expected);
        // The whole list of texts is compared, so a second or unexpected dialog fails the case as
        // well.
        EXPECT_EQ(dialogs.texts(),
                  c.message ? std::vector<std::string>{"SkyMap Data directory does not exist"}
                            : std::vector<std::string>{});
        EXPECT_FALSE(store.keyExists(keys::kAst)) << "storing the type is the command's own step";
    }
}

// Opening the panel defaults an empty catalogue; the next CHANGE replaces it.
TEST(RegisterAsteroidCatalog, ReplacesThePanelsDefault) {
    TempStore store;
    const std::string scratch = store.dir().string();
    store.setString(RootKey::LocalMachine, kAppPathsKey, "", scratch + "/SkyMap Pro/SkyMap32.exe");
    std::filesystem::create_directories(store.dir() / "SkyMap Pro" / "Data");
    store.setString(HostKey(kV7, kAsteroidKey), kCatalogValue, "");
    store.setString(keys::kAst, values::kAsteroidType, "ASTORB.DAT");

    // The selector starts at 0 and the stored ASTORB.DAT moves it to 2, the index that is turned
    // back into a type name for the registration below.
    RecordingSelector selector(0);
    CheckSkymapAstCat(store.locations(), kV7, "/dl", selector);
    // The default is the SkyMap.cat path although ASTORB.DAT is the stored type; the panel step
    // does not look at the type for this.
    EXPECT_EQ(store.string(HostKey(kV7, kAsteroidKey), kCatalogValue), "/dl/SkyMap.cat");

    RecordingDialogs dialogs;
    RegisterAsteroidCatalog(store.locations(), AsteroidTypeForIndex(selector.selectedIndex()), kV7, "/dl", dialogs);
    EXPECT_EQ(store.string(HostKey(kV7, kAsteroidKey), kCatalogValue), scratch + "/SkyMap Pro/Data/ASTORB.DAT");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(AsteroidTypes, ExactNamesOnly) {
    // Names must match exactly: another letter case or a trailing space gives -1, the answer for
    // an unknown type.
    const std::map<std::string, int> cases = {{"SkyMap.cat", 0}, {"MPCORB.DAT", 1}, {"ASTORB.DAT", 2},
                                              {"skymap.cat", -1}, {"MPCORB.dat", -1}, {"", -1},
                                              {"ASTORB.DAT ", -1}};
    for (const auto& [type, index] : cases)
        EXPECT_EQ(IndexForAsteroidType(type), index) << type;
    // Going from index to name and back must return the same index, so the two functions cannot
    // drift apart in their order.
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(IndexForAsteroidType(AsteroidTypeForIndex(index)), index);
    // Indexes just outside 0 to 2 give an empty name, which maps to -1 in the other direction, so
    // an unknown type stays unknown.
    EXPECT_EQ(AsteroidTypeForIndex(3), "");
    EXPECT_EQ(AsteroidTypeForIndex(-1), "");
}

}  // namespace skymap_host_test
}  // namespace orbitrove::host
