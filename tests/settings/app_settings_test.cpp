// The applet's own settings: what each handler reads and writes, in which order, and what a
// missing or mistyped value does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TempStore.h"
#include "settings/AppSettings.h"
#include "settings/Registry.h"

namespace orbitrove::settings {
namespace app_settings_test {

using testing::TempStore;
using catalog::Kind;

// Records every call in order, so a test sees what was applied before an error.
class RecordingTarget : public FormspecsTarget {
public:
    // Colours are written as decimal numbers, so 0xFF0000 is recorded as "gradient 16711680 ...".
    void setGradientColours(Colour top, Colour bottom) override {
        calls.push_back("gradient " + std::to_string(top) + " " + std::to_string(bottom));
    }
    // False is recorded as "gradient kind", which keeps it apart from the "gradient" entry with
    // the two colours.
    void setBackgroundBitmap(bool bitmap) override { calls.push_back(bitmap ? "bitmap" : "gradient kind"); }
    void setFloppyChecked(FloppyChoice choice, bool checked) override {
        // Indexed by the enumerator's value, so the names must stay in the order comet, satellite,
        // asteroid.
        const char* names[] = {"comet", "satellite", "asteroid"};
        calls.push_back(std::string(names[static_cast<int>(choice)]) + (checked ? " on" : " off"));
        // The call is already recorded when the hook runs. The test for an empty hook is needed
        // because calling an empty std::function throws.
        if (onFloppy)
            onFloppy(choice, checked);
    }
    std::vector<std::string> calls;
    std::function<void(FloppyChoice, bool)> onFloppy;
};

// The message of the RegistryError that f throws, or nothing when it throws none.
template <typename F>
std::optional<std::string> RegistryErrorOf(F&& f) {
    // Only RegistryError is turned into a value; any other exception passes through and fails the
    // test. The text is copied because the error object ends with the catch block.
    try {
        f();
    } catch (const RegistryError& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

TEST(CheckDownloadPath, ReadsTheStoredDirectoryOrEmpty) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;  // nothing: no "Path" key at all
        bool keyOnly;                       // "Path" present without "setpath"
        std::string expected;
    };
    const Case cases[] = {
        {"no key", std::nullopt, false, ""},
        {"key without value", std::nullopt, true, ""},
        {"drive root kept as stored", "C:", false, "C:"},
        {"full path", "/home/user/sky", false, "/home/user/sky"},
        {"empty value", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempStore store;
        // Three starting states are built here: a stored value, a key without the value, and no
        // key at all.
        if (c.stored)
            store.setString(keys::kPath, values::kSetPath, *c.stored);
        else if (c.keyOnly)
            store.createKey(RootKey::CurrentUser, keys::kPath);
        // A value that is not empty beforehand shows that the function clears the directory when
        // nothing is stored, and does not merely leave it alone.
        std::string directory = "previous";
        CheckDownloadPath(store.locations(), directory);
        EXPECT_EQ(directory, c.expected);
        EXPECT_EQ(store.keyExists(keys::kPath), c.stored || c.keyOnly) << "the read never creates the key";
    }
}

// The updater's "no download directory" came from a damaged store read as empty.
TEST(CheckDownloadPath, ADamagedStoreIsReportedWithItsFile) {
    TempStore store;
    const auto& file = store.locations().currentUser;
    // Where the store has no file of its own there is nothing to overwrite, so the test does not
    // apply.
    if (!file.has_parent_path())
        GTEST_SKIP() << "the store is the registry itself, no file to damage";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "not a store";
    std::string directory = "previous";
    // Caught by hand because this is a HiveError, while the helper above is written for
    // RegistryError.
    try {
        CheckDownloadPath(store.locations(), directory);
        ADD_FAILURE() << "no error";
    } catch (const HiveError& error) {
        EXPECT_EQ(std::string(error.what()), "registry store " + file.string() + ": file is not a database");
    }
    // On an error the caller's directory keeps its old value, unlike the case of a missing key,
    // where it becomes empty.
    EXPECT_EQ(directory, "previous");
}

TEST(CheckDownloadPath, DwordSetpathIsAnInvalidDataType) {
    TempStore store;
    store.setDword(keys::kPath, values::kSetPath, 5);
    std::string directory;
    // A value of the wrong type is an error that names the value; it is not treated as absent,
    // which would give an empty directory.
    EXPECT_EQ(RegistryErrorOf([&] { CheckDownloadPath(store.locations(), directory); }),
              "Invalid data type for 'setpath'");
}

TEST(CheckFormspecs, EmptyStoreCreatesFcAndAppliesNothing) {
    TempStore store;
    RecordingTarget target;
    // The read stops at the first of the three appearance values, so the message names 'tc'.
    EXPECT_EQ(RegistryErrorOf([&] { CheckFormspecs(store.locations(), target); }), "Failed to get data for 'tc'");
    EXPECT_TRUE(target.calls.empty());
    // Reading the appearance creates its key even though the read then fails; the floppy key stays
    // absent.
    EXPECT_TRUE(store.keyExists(keys::kFC));
    EXPECT_FALSE(store.keyExists(keys::kFD));
}

TEST(CheckFormspecs, AnyMissingFcValueChangesNothing) {
    const char* all[] = {values::kTopColour, values::kBottomColour, values::kBackgroundKind};
    for (const char* missing : all) {
        SCOPED_TRACE(missing);
        TempStore store;
        // Each round stores two of the three values, so the message must name exactly the one left
        // out.
        for (const char* name : all)
            if (std::string(name) != missing)
                store.setDword(keys::kFC, name, 1);
        // Floppy values present too: the error must stop before them.
        store.setDword(keys::kFD, values::kCometSave, 1);
        RecordingTarget target;
        EXPECT_EQ(RegistryErrorOf([&] { CheckFormspecs(store.locations(), target); }),
                  "Failed to get data for '" + std::string(missing) + "'");
        // All three values are read before the first is applied. With only the last one missing,
        // the colours were already read, yet the target has still not been touched.
        EXPECT_TRUE(target.calls.empty());
    }
}

TEST(CheckFormspecs, RestoresAppearanceAndFloppyChoicesInOrder) {
    struct Case {
        const char* name;
        std::uint32_t st;
        bool withFd;
        std::vector<std::string> expected;
    };
    // These are 0xFF0000 and 0x800080 in decimal, the form the recording uses.
    const std::string gradient = "gradient 16711680 8388736";
    const Case cases[] = {
        {"gradient, no FD keeps the boxes", 0, false, {gradient, "gradient kind"}},
        {"any non-zero kind is the bitmap", 7, false, {gradient, "bitmap"}},
        {"FD applied comet, satellite, asteroid", 1, true,
         {gradient, "bitmap", "comet on", "satellite off", "asteroid on"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempStore store;
        store.setDword(keys::kFC, values::kTopColour, 16711680);
        store.setDword(keys::kFC, values::kBottomColour, 8388736);
        store.setDword(keys::kFC, values::kBackgroundKind, c.st);
        // The stored 1, 0 and 3 must come out as on, off and on: any value other than zero checks
        // the box.
        if (c.withFd) {
            store.setDword(keys::kFD, values::kCometSave, 1);
            store.setDword(keys::kFD, values::kSatelliteSave, 0);
            store.setDword(keys::kFD, values::kAsteroidSave, 3);
        }
        RecordingTarget target;
        EXPECT_EQ(RegistryErrorOf([&] { CheckFormspecs(store.locations(), target); }), std::nullopt);
        // The order is part of the contract: colours, then the background kind, then the boxes.
        EXPECT_EQ(target.calls, c.expected);
        // A missing floppy key is no error and is not created, unlike the appearance key; the
        // boxes simply get no call.
        EXPECT_EQ(store.keyExists(keys::kFD), c.withFd);
    }
}

TEST(CheckFormspecs, FdWithOnlyComSaveStopsAtSatSaveAfterTheCometBox) {
    TempStore store;
    // Complete appearance values let the read get as far as the floppy key, which is the part
    // under test.
    SaveFormspecs(store.locations(), 0x123456, 0x654321, false);
    store.setDword(keys::kFD, values::kCometSave, 1);
    RecordingTarget target;
    EXPECT_EQ(RegistryErrorOf([&] { CheckFormspecs(store.locations(), target); }), "Failed to get data for 'SatSave'");
    // The two appearance calls and the comet box. Boxes are applied one at a time as they are
    // read, so an error at the second leaves the first already set, while the appearance is
    // applied only once it is complete.
    ASSERT_EQ(target.calls.size(), 3u);
    EXPECT_EQ(target.calls.back(), "comet on");
}

TEST(CheckFormspecs, MistypedOrOversizedColourFails) {
    struct Case {
        settings::Value stored;
        std::string error;
    };
    // The size is checked first, then the type. Two bytes of text and four of binary fit into a
    // DWORD and are refused for their type, although the binary ones would make a valid colour.
    // The nine bytes of text and the eight of the QWORD are too long and count as a failed read.
    const Case cases[] = {
        {{ValueType::String, {'7', 0}}, "Invalid data type for 'tc'"},
        {{ValueType::Binary, {0, 0, 255, 0}}, "Invalid data type for 'tc'"},
        // Longer than four bytes fails before the type is looked at.
        {{ValueType::String, {'1', '6', '7', '1', '1', '6', '8', '0', 0}}, "Failed to get data for 'tc'"},
        {{ValueType::Qword, {0, 0, 255, 0, 0, 0, 0, 0}}, "Failed to get data for 'tc'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        TempStore store;
        store.setRaw(RootKey::CurrentUser, keys::kFC, values::kTopColour, c.stored);
        // The other two values are valid, so only the colour can cause the error.
        store.setDword(keys::kFC, values::kBottomColour, 0);
        store.setDword(keys::kFC, values::kBackgroundKind, 0);
        RecordingTarget target;
        EXPECT_EQ(RegistryErrorOf([&] { CheckFormspecs(store.locations(), target); }), c.error);
        EXPECT_TRUE(target.calls.empty());
    }
}

// Setting a box runs its click handler, which stores the value while the read still holds "FD".
TEST(CheckFormspecs, BoxHandlersMayWriteWhileFdIsBeingRead) {
    TempStore store;
    SaveFormspecs(store.locations(), 1, 2, false);
    store.setDword(keys::kFD, values::kCometSave, 1);
    store.setDword(keys::kFD, values::kSatelliteSave, 0);
    store.setDword(keys::kFD, values::kAsteroidSave, 1);
    RecordingTarget target;
    // The hook writes to the same key from inside the read, so the open read must not lock the
    // write out.
    target.onFloppy = [&](FloppyChoice choice, bool checked) { StoreFloppyChoice(store.locations(), choice, checked); };
    EXPECT_EQ(RegistryErrorOf([&] { CheckFormspecs(store.locations(), target); }), std::nullopt);
    // Two appearance calls and three boxes: none was skipped because of the writes in between.
    EXPECT_EQ(target.calls.size(), 5u);
    EXPECT_EQ(store.dword(keys::kFD, values::kCometSave), 1u);
    // An unchecked box is written back as 0, so restoring the settings does not alter them.
    EXPECT_EQ(store.dword(keys::kFD, values::kSatelliteSave), 0u);
    EXPECT_EQ(store.dword(keys::kFD, values::kAsteroidSave), 1u);
}

TEST(SaveFormspecs, WritesTheThreeValuesAndRoundTrips) {
    TempStore store;
    SaveFormspecs(store.locations(), 16711680, 8388736, false);
    EXPECT_EQ(store.dword(keys::kFC, values::kTopColour), 16711680u);
    EXPECT_EQ(store.dword(keys::kFC, values::kBottomColour), 8388736u);
    EXPECT_EQ(store.dword(keys::kFC, values::kBackgroundKind), 0u);

    // The full 32 bits survive, and the bitmap kind is stored as 1.
    SaveFormspecs(store.locations(), 0xFFFFFFFFu, 0x80000000u, true);
    // The value is 1 and not some other non-zero number, although the reader would accept any.
    EXPECT_EQ(store.dword(keys::kFC, values::kBackgroundKind), 1u);
    RecordingTarget target;
    CheckFormspecs(store.locations(), target);
    // 0xFFFFFFFF and 0x80000000 come back as positive decimals, so the top bit is not taken for a
    // sign anywhere on the way.
    EXPECT_EQ(target.calls,
              (std::vector<std::string>{"gradient 4294967295 2147483648", "bitmap"}));
}

TEST(SaveFormspecs, ReadOnlyStoreFailsOnTheFirstValue) {
    TempStore store;
    // The flag is changed on the store's own locations, so the call below opens the current user's
    // part read-only.
    store.locations().currentUserReadOnly = true;
    EXPECT_EQ(RegistryErrorOf([&] { SaveFormspecs(store.locations(), 1, 2, false); }), "Failed to set data for 'tc'");
    // The failed write must not leave an empty key behind.
    EXPECT_FALSE(store.keyExists(keys::kFC));
}

TEST(StoreFloppyChoice, WritesOnlyItsOwnValue) {
    struct Case {
        FloppyChoice choice;
        const char* own;
    };
    const Case cases[] = {{FloppyChoice::Comet, values::kCometSave},
                          {FloppyChoice::Satellite, values::kSatelliteSave},
                          {FloppyChoice::Asteroid, values::kAsteroidSave}};
    const char* all[] = {values::kCometSave, values::kSatelliteSave, values::kAsteroidSave};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own);
        TempStore store;
        StoreFloppyChoice(store.locations(), c.choice, true);
        EXPECT_EQ(store.dword(keys::kFD, c.own), 1u);
        // Clearing a box stores 0 and keeps the value, since a later read would treat a missing
        // one as an error.
        StoreFloppyChoice(store.locations(), c.choice, false);
        EXPECT_EQ(store.dword(keys::kFD, c.own), 0u);
        // The other two must be absent, not 0: storing one choice does not invent the others.
        for (const char* other : all) {
            if (std::string(other) != c.own) {
                EXPECT_FALSE(store.value(RootKey::CurrentUser, keys::kFD, other).has_value()) << other;
            }
        }
    }
}

TEST(ReadAsteroidFloppyChoice, ReadsAstSaveWithoutCreatingFd) {
    TempStore store;
    // A missing key and, further down, a key without this value give the same error, so the caller
    // cannot tell them apart by the message.
    EXPECT_EQ(RegistryErrorOf([&] { ReadAsteroidFloppyChoice(store.locations()); }),
              "Failed to get data for 'AstSave'");
    EXPECT_FALSE(store.keyExists(keys::kFD));

    // A neighbouring value creates the key but does not stand in for the asteroid one.
    store.setDword(keys::kFD, values::kCometSave, 1);
    EXPECT_EQ(RegistryErrorOf([&] { ReadAsteroidFloppyChoice(store.locations()); }),
              "Failed to get data for 'AstSave'");

    store.setDword(keys::kFD, values::kAsteroidSave, 0);
    EXPECT_FALSE(ReadAsteroidFloppyChoice(store.locations()));
    // As with the boxes above, any value other than zero means checked.
    store.setDword(keys::kFD, values::kAsteroidSave, 2);
    EXPECT_TRUE(ReadAsteroidFloppyChoice(store.locations()));
}

TEST(ReadCatalogUrl, ReadsCurrentWithoutCreatingTheKey) {
    TempStore store;
    // Unlike the floppy choice, a missing address is not an error; it reads as an empty string,
    // with or without its key.
    EXPECT_EQ(ReadCatalogUrl(store.locations(), Kind::Comet), "");
    EXPECT_FALSE(store.keyExists(keys::kCometUrl));

    store.createKey(RootKey::CurrentUser, keys::kSatelliteUrl);
    EXPECT_EQ(ReadCatalogUrl(store.locations(), Kind::Satellite), "");

    // Both addresses are stored before either is read, so a mix-up of the two keys would show.
    store.setString(keys::kCometUrl, values::kCurrentUrl, "http://example.test/comets.txt");
    store.setString(keys::kSatelliteUrl, values::kCurrentUrl, "http://example.test/sat.tle");
    EXPECT_EQ(ReadCatalogUrl(store.locations(), Kind::Comet), "http://example.test/comets.txt");
    EXPECT_EQ(ReadCatalogUrl(store.locations(), Kind::Satellite), "http://example.test/sat.tle");

    EXPECT_THROW(ReadCatalogUrl(store.locations(), Kind::Asteroid),
                 std::invalid_argument);  // one source per form, no one URL
}

TEST(ReadAsteroidType, CreatesTheKeyOnlyWhenAsked) {
    TempStore store;
    // The result is empty both times; the flag decides only whether the key exists afterwards.
    EXPECT_EQ(ReadAsteroidType(store.locations(), false), "");
    EXPECT_FALSE(store.keyExists(keys::kAst));
    EXPECT_EQ(ReadAsteroidType(store.locations(), true), "");
    EXPECT_TRUE(store.keyExists(keys::kAst));

    // Returned exactly as stored; matching the three kinds is the caller's business.
    store.setString(keys::kAst, values::kAsteroidType, "mpcorb.dat");
    EXPECT_EQ(ReadAsteroidType(store.locations(), false), "mpcorb.dat");
    // The DWORD replaces the text under the same name, and a wrong type is reported, not read as
    // empty.
    store.setDword(keys::kAst, values::kAsteroidType, 1);
    EXPECT_EQ(RegistryErrorOf([&] { ReadAsteroidType(store.locations(), false); }), "Invalid data type for 'type'");
}

}  // namespace app_settings_test
}  // namespace orbitrove::settings
