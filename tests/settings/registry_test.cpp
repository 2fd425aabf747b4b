// The registry access object: reads, writes and key opens with their exact error texts.
#include "settings/Registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <variant>

#include "fakes/TempStore.h"

namespace orbitrove::settings {
namespace registry_test {

using testing::TempStore;
using Bytes = std::vector<std::uint8_t>;

// The tests drive a Registry over a temporary store and check it from the other side, by placing
// or reading raw values in the store directly. Capture folds a call's result and its RegistryError
// into one Outcome, so a single comparison covers both the value and the exact message. A
// HiveError is not caught there and has its own handling in the unreadable store tests. A Registry
// needs a successful openKey before it can write.
constexpr const char* kKey = "Software\\Vantrell\\Orbitrove\\FC";

std::string GetFailed(const std::string& name) { return "Failed to get data for '" + name + "'"; }
std::string SetFailed(const std::string& name) { return "Failed to set data for '" + name + "'"; }
std::string WrongType(const std::string& name) { return "Invalid data type for '" + name + "'"; }

// Appends the terminating NUL that a stored string carries. A NUL already inside the text is kept,
// so "ab\0cd" becomes six bytes.
Bytes Text(const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// What a call gave: its result or the text of the RegistryError it raised.
struct Error {
    std::string text;
    // Comparing two Outcomes needs equality on each alternative of the variant.
    bool operator==(const Error&) const = default;
};
// Lets a failed comparison print the message instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Error& error) { return out << "RegistryError: " << error.text; }

template <class T>
using Outcome = std::variant<T, Error>;

// T cannot be deduced and is named by the caller. A call that returns nothing is written as "call,
// true" with T as bool, so success also has a value to compare. Exceptions other than
// RegistryError pass through.
template <class T, class Call>
Outcome<T> Capture(Call call) {
    try {
        return call();
    } catch (const RegistryError& error) {
        return Error{error.what()};
    }
}

// ---- Reads: one stored value, read as a string and as an integer -------------------------------

struct ReadCase {
    const char* label;
    std::optional<Value> stored;  // nothing: the value is missing
    Outcome<std::string> asString;
    Outcome<std::int32_t> asInteger;
};

const std::string kName = "setpath";

// As a string, String and ExpandString give their text up to the first NUL, a missing or zero-size
// value gives "", and other types are a wrong type. As an integer, size is judged before type:
// more than four bytes fails to get the data, and up to four bytes of a type other than Dword is a
// wrong type. So "abc" with its NUL, four bytes, is a wrong type, while "C:\Sky" with its NUL,
// seven bytes, is a failed get. A short Dword is filled with zeros above: {0x01, 0x02} reads as
// 0x0201, and no bytes read as 0.
const ReadCase kReadCases[] = {
    {"missing", std::nullopt, "", Error{GetFailed(kName)}},
    {"plain string", Value{ValueType::String, Text("C:\\Sky")}, "C:\\Sky", Error{GetFailed(kName)}},
    {"UTF-8 string", Value{ValueType::String, Text("Sternwarte Zürich")}, "Sternwarte Zürich", Error{GetFailed(kName)}},
    {"string ends at first NUL", Value{ValueType::String, Text(std::string("ab\0cd", 5))}, "ab",
     Error{GetFailed(kName)}},
    {"string without its NUL", Value{ValueType::String, Bytes{'a', 'b', 'c'}}, "abc", Error{WrongType(kName)}},
    {"expandable string as stored", Value{ValueType::ExpandString, Text("%TEMP%\\x")}, "%TEMP%\\x",
     Error{GetFailed(kName)}},
    // Four bytes fit an integer, so the type decides.
    {"4-byte string", Value{ValueType::String, Text("abc")}, "abc", Error{WrongType(kName)}},
    {"zero-size string", Value{ValueType::String, {}}, "", Error{WrongType(kName)}},
    {"zero-size dword", Value{ValueType::Dword, {}}, "", 0},
    {"dword", Value{ValueType::Dword, {0x00, 0x00, 0xFF, 0x00}}, Error{WrongType(kName)}, 16711680},
    {"negative dword", Value{ValueType::Dword, {0xFE, 0xFF, 0xFF, 0xFF}}, Error{WrongType(kName)}, -2},
    {"short dword", Value{ValueType::Dword, {0x01, 0x02}}, Error{WrongType(kName)}, 0x0201},
    {"5-byte dword", Value{ValueType::Dword, {1, 0, 0, 0, 0}}, Error{WrongType(kName)}, Error{GetFailed(kName)}},
    {"4-byte binary", Value{ValueType::Binary, {1, 0, 0, 0}}, Error{WrongType(kName)}, Error{WrongType(kName)}},
    {"qword", Value{ValueType::Qword, {1, 0, 0, 0, 0, 0, 0, 0}}, Error{WrongType(kName)}, Error{GetFailed(kName)}},
    {"multi-string", Value{ValueType::MultiString, {'a', 0, 'b', 0, 0}}, Error{WrongType(kName)},
     Error{GetFailed(kName)}},
};

class RegistryReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RegistryReads, GivesTheValueOrTheExactError) {
    const ReadCase& c = GetParam();
    TempStore store;
    // The key is created even for the missing value, so the open below succeeds and only the value
    // is absent.
    store.createKey(RootKey::CurrentUser, kKey);
    if (c.stored)
        store.setRaw(RootKey::CurrentUser, kKey, kName, *c.stored);

    // Value by value, and from the copy of the key's values read at once: the same answers.
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "all values read at once" : "each value read alone");
        // A new object for each pass keeps the copy read in one pass out of the other.
        Registry registry(store.locations());
        ASSERT_TRUE(registry.openKey(kKey, false));
        if (atOnce)
            registry.readAllValues();
        EXPECT_EQ(registry.valueExists(kName), c.stored.has_value());

        EXPECT_EQ(Capture<std::string>([&] { return registry.readString(kName); }), c.asString);

        auto number = Capture<std::int32_t>([&] { return registry.readInteger(kName); });
        // readBool follows readInteger: the same errors, and any number but zero is true, so -2
        // reads as true.
        auto flag = Capture<bool>([&] { return registry.readBool(kName); });
        if (auto* error = std::get_if<Error>(&c.asInteger)) {
            EXPECT_EQ(number, Outcome<std::int32_t>(*error));
            EXPECT_EQ(flag, Outcome<bool>(*error));
        } else {
            EXPECT_EQ(number, Outcome<std::int32_t>(std::get<std::int32_t>(c.asInteger)));
            EXPECT_EQ(flag, Outcome<bool>(std::get<std::int32_t>(c.asInteger) != 0));
        }
    }
}

// The copy answers names in any case, beyond ASCII too, and goes with a write or a close, so no
// read gives a value older than this object's own write.
TEST(RegistryReads, AllValuesReadAtOnceFollowTheKeysOwnWrites) {
    // Follows one copy through its life: read, dropped by the object's own write, read again, left
    // behind by another writer, and dropped by a new open.
    TempStore store;
    store.createKey(RootKey::CurrentUser, kKey);
    store.setString(kKey, "SetPath", "old");
    store.setString(kKey, "Sternwarte Zürich", "kept");
    Registry registry(store.locations());
    ASSERT_TRUE(registry.openKey(kKey, false));
    registry.readAllValues();
    EXPECT_EQ(registry.readString("SETPATH"), "old");
    EXPECT_EQ(registry.readString("STERNWARTE ZÜRICH"), "kept");
    // A name beyond ASCII that the store may fold to an ASCII one (the Kelvin sign): the copy
    // answers as the store does.
    store.setString(kKey, "\xE2\x84\xAAind", "folded");
    // The store was written past this object, so the copy has to be read again to include the new
    // name.
    registry.readAllValues();
    // This object never reads all values at once, so it answers from the store. The test does not
    // say which answer is right, only that the two agree.
    Registry alone(store.locations());
    ASSERT_TRUE(alone.openKey(kKey, false));
    EXPECT_EQ(registry.readString("kind"), alone.readString("kind"));
    // The write must drop the copy; otherwise the next read would still give "old".
    registry.writeString("setpath", "new");
    EXPECT_EQ(registry.readString("setpath"), "new");
    registry.readAllValues();
    // Written directly to the store, so the Registry has no notice of it and its copy stays as it
    // was.
    store.setString(kKey, "setpath", "from another writer");
    EXPECT_EQ(registry.readString("setpath"), "new");  // the copy, as read at once
    // Opening the key again, even the same one, drops the copy and makes the other writer's value
    // visible.
    ASSERT_TRUE(registry.openKey(kKey, false));
    EXPECT_EQ(registry.readString("setpath"), "from another writer");
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistryReads, ::testing::ValuesIn(kReadCases), [](const auto& info) {
    // GoogleTest accepts only letters, digits and underscores in these names, so "UTF-8 string"
    // becomes "UTF_8_string". Labels must still differ after this replacement, since duplicate
    // names are refused. The cast is needed because isalnum is undefined for negative char values.
    std::string name;
    for (const char* p = info.param.label; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// ---- Writes --------------------------------------------------------------------------------------

TEST(RegistryWrites, StoreRegistryTypesAndBytes) {
    TempStore store;
    Registry registry(store.locations());
    ASSERT_TRUE(registry.openKey(kKey, true));
    registry.writeString("s", "Zürich");
    registry.writeString("empty", "");
    // All three characters are stored plus a terminator, four bytes, yet a read stops at the first
    // NUL and gives "a".
    registry.writeString("nul", std::string("a\0b", 3));
    registry.writeInteger("tc", 16711680);
    registry.writeInteger("neg", -2);
    registry.writeBool("yes", true);
    registry.writeBool("no", false);

    // Looks at type and bytes in the store itself, so a mistake made alike in writing and reading
    // cannot cancel out.
    auto stored = [&](const char* name) { return store.value(RootKey::CurrentUser, kKey, name); };
    EXPECT_EQ(stored("s"), (Value{ValueType::String, Text("Zürich")}));  // length + 1 bytes
    EXPECT_EQ(stored("empty"), (Value{ValueType::String, {0}}));
    EXPECT_EQ(stored("nul"), (Value{ValueType::String, {'a', 0, 'b', 0}}));
    // 16711680 is 0x00FF0000, stored low byte first.
    EXPECT_EQ(stored("tc"), (Value{ValueType::Dword, {0x00, 0x00, 0xFF, 0x00}}));
    EXPECT_EQ(stored("neg"), (Value{ValueType::Dword, {0xFE, 0xFF, 0xFF, 0xFF}}));
    EXPECT_EQ(stored("yes"), (Value{ValueType::Dword, {1, 0, 0, 0}}));
    EXPECT_EQ(stored("no"), (Value{ValueType::Dword, {0, 0, 0, 0}}));

    // Read back through the same object; a rewrite may change the type.
    EXPECT_EQ(registry.readString("nul"), "a");
    registry.writeString("tc", "blue");
    EXPECT_EQ(registry.readString("tc"), "blue");
    // "blue" with its NUL takes five bytes, too many for an integer, so this is a failed get and
    // not a wrong type.
    EXPECT_EQ(Capture<std::int32_t>([&] { return registry.readInteger("tc"); }), Outcome<std::int32_t>(Error{GetFailed("tc")}));
}

TEST(RegistryWrites, WithoutAnOpenKeyFail) {
    TempStore store;
    store.createKey(RootKey::CurrentUser, kKey);
    Registry registry(store.locations());
    // Never opened, and an open without creation that failed after one that worked.
    for (bool afterFailedOpen : {false, true}) {
        SCOPED_TRACE(afterFailedOpen);
        if (afterFailedOpen) {
            ASSERT_TRUE(registry.openKey(kKey, false));
            // A failed open also gives up the key opened just before. If that stayed open, the
            // writes below would land in the wrong key.
            ASSERT_FALSE(registry.openKey("Software\\Vantrell\\Orbitrove\\CometURL", false));
        }
        EXPECT_FALSE(registry.hasOpenKey());
        EXPECT_EQ(Capture<bool>([&] { return registry.writeString("current", "x"), true; }),
                  Outcome<bool>(Error{SetFailed("current")}));
        EXPECT_EQ(Capture<bool>([&] { return registry.writeInteger("tc", 1), true; }), Outcome<bool>(Error{SetFailed("tc")}));
        EXPECT_EQ(Capture<bool>([&] { return registry.writeBool("ComSave", true), true; }),
                  Outcome<bool>(Error{SetFailed("ComSave")}));
        // Without a key a string read gives "", just as for a missing value, while integer and
        // bool reads raise an error. A caller cannot tell the two string cases apart.
        EXPECT_EQ(Capture<std::string>([&] { return registry.readString("setpath"); }), Outcome<std::string>(""));
        EXPECT_EQ(Capture<std::int32_t>([&] { return registry.readInteger("tc"); }), Outcome<std::int32_t>(Error{GetFailed("tc")}));
        EXPECT_EQ(Capture<bool>([&] { return registry.readBool("AstSave"); }), Outcome<bool>(Error{GetFailed("AstSave")}));
        EXPECT_FALSE(registry.valueExists("tc"));
    }
    // The key that was open before the failed open must not have received the write, and the
    // failed open must not have created its own key.
    EXPECT_TRUE(store.value(RootKey::CurrentUser, kKey, "tc") == std::nullopt);
    EXPECT_FALSE(store.keyExists("Software\\Vantrell\\Orbitrove\\CometURL"));
}

TEST(RegistryWrites, IntoAKeyDeletedMeanwhileFail) {
    TempStore store;
    Registry registry(store.locations());
    ASSERT_TRUE(registry.openKey(kKey, true));
    // Deletes the key through a separate Hive, so the Registry still counts it as open when it
    // writes.
    OpenHive(RootKey::CurrentUser, store.locations())->deleteKey(kKey);
    EXPECT_EQ(Capture<bool>([&] { return registry.writeInteger("tc", 1), true; }), Outcome<bool>(Error{SetFailed("tc")}));
    // The failed write must not bring the deleted key back.
    EXPECT_FALSE(store.keyExists(kKey));
}

// ---- Keys ----------------------------------------------------------------------------------------

TEST(RegistryKeys, OpenWithCreationMakesMissingParents) {
    TempStore store;
    Registry registry(store.locations());
    EXPECT_FALSE(registry.keyExists("Software"));
    // The missing key is reported by the return value, not by an exception.
    EXPECT_FALSE(registry.openKey("Software\\Vantrell", false));
    ASSERT_TRUE(registry.openKey("Software\\Vantrell\\Orbitrove\\FD", true));
    EXPECT_TRUE(registry.hasOpenKey());
    for (const char* key : {"Software", "Software\\Vantrell", "Software\\Vantrell\\Orbitrove\\FD"})
        EXPECT_TRUE(store.keyExists(key)) << key;
    // An existing key opens with creation as well, its values untouched.
    registry.writeBool("ComSave", true);
    ASSERT_TRUE(registry.openKey("Software\\Vantrell\\Orbitrove\\FD", true));
    EXPECT_TRUE(registry.readBool("ComSave"));
}

TEST(RegistryKeys, KeyAndValueNamesIgnoreLetterCase) {
    TempStore store;
    {
        // The block ends this object before the next one is made, so the names checked below have
        // to come from the store.
        Registry registry(store.locations());
        ASSERT_TRUE(registry.openKey("Software\\Vantrell\\Orbitrove\\FC", true));
        registry.writeInteger("tc", 1);
    }
    Registry registry(store.locations());
    EXPECT_TRUE(registry.keyExists("SOFTWARE\\vantrell\\ORBITROVE\\fc"));
    EXPECT_FALSE(registry.hasOpenKey());  // keyExists leaves nothing open
    ASSERT_TRUE(registry.openKey("software\\VANTRELL\\orbitrove\\Fc", false));
    EXPECT_TRUE(registry.valueExists("TC"));
    EXPECT_EQ(registry.readInteger("Tc"), 1);
    registry.writeInteger("TC", 2);
    // Only the last part is new. The parents are found regardless of case and keep their spelling,
    // as the stored path at the end shows.
    ASSERT_TRUE(registry.openKey("SOFTWARE\\VANTRELL\\ORBITROVE\\FC\\Ärger", true));
    EXPECT_TRUE(registry.keyExists("software\\vantrell\\orbitrove\\fc\\ärger"));

    // One value, in the case it was created with.
    auto values = OpenHive(RootKey::CurrentUser, store.locations())->values("Software\\Vantrell\\Orbitrove\\FC");
    // Writing "TC" must have changed "tc" in place: one value, the old name, the new number 2.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].name, "tc");
    EXPECT_EQ(store.dword(kKey, "tc"), 2u);
    EXPECT_EQ(OpenHive(RootKey::CurrentUser, store.locations())->storedPath("software\\vantrell\\orbitrove\\fc\\ärger"),
              "Software\\Vantrell\\Orbitrove\\FC\\Ärger");
}

// Each registry works on the stores it was made with: two in one process never meet.
TEST(RegistryKeys, TwoStoresInOneProcessKeepTheirOwnValues) {
    TempStore first;
    TempStore second;
    Registry one(first.locations());
    Registry other(second.locations());
    ASSERT_TRUE(one.openKey(kKey, true));
    one.writeString("s", "first");
    // Asked after the first store already holds the key, so a shared store would show up here.
    EXPECT_FALSE(other.keyExists(kKey));
    ASSERT_TRUE(other.openKey(kKey, true));
    other.writeString("s", "second");
    // Read again after the other object wrote the same name, to show that it did not overwrite
    // this one.
    EXPECT_EQ(one.readString("s"), "first");
    EXPECT_EQ(first.string(kKey, "s"), "first");
    EXPECT_EQ(second.string(kKey, "s"), "second");
}

TEST(RegistryKeys, ReadOnlyStoreRefusesFullAccess) {
    TempStore store;
    store.createKey(RootKey::CurrentUser, kKey);
    store.createKey(RootKey::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\SkyMap32.exe");
    // Set only after the key is in place and before the Registry is made, which takes its
    // locations at construction.
    store.locations().localMachineReadOnly = true;

    Registry registry(store.locations());
    EXPECT_TRUE(registry.keyExists(kKey));  // the user's store stays writable
    registry.setRootKey(RootKey::LocalMachine);
    EXPECT_EQ(registry.rootKey(), RootKey::LocalMachine);
    const char* appPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\SkyMap32.exe";
    // The key exists, yet a root marked read-only answers false even to keyExists and to an open
    // without creation. To the caller it looks like a missing key.
    EXPECT_FALSE(registry.keyExists(appPath));
    EXPECT_FALSE(registry.openKey(appPath, false));
    EXPECT_FALSE(registry.openKey(appPath, true));
    EXPECT_FALSE(registry.openKey("SOFTWARE\\New", true));
    EXPECT_FALSE(registry.hasOpenKey());
    EXPECT_EQ(Capture<bool>([&] { return registry.writeInteger("x", 1), true; }), Outcome<bool>(Error{SetFailed("x")}));
    // Asks the store directly, since the Registry would answer false for this root in any case.
    EXPECT_FALSE(store.keyExists(RootKey::LocalMachine, "SOFTWARE\\New"));
}

TEST(RegistryKeys, RootSwitchClosesTheKeyAndSelectsTheOtherStore) {
    TempStore store;
    Registry registry(store.locations());
    EXPECT_EQ(registry.rootKey(), RootKey::CurrentUser);
    ASSERT_TRUE(registry.openKey(kKey, true));
    // An open key belongs to its root, so switching closes it and the next write needs a new
    // openKey.
    registry.setRootKey(RootKey::LocalMachine);
    EXPECT_FALSE(registry.hasOpenKey());
    ASSERT_TRUE(registry.openKey("SOFTWARE\\Vendor", true));
    registry.writeString("Path", "C:\\Sky");
    EXPECT_EQ(store.string(RootKey::LocalMachine, "SOFTWARE\\Vendor", "Path"), "C:\\Sky");
    // The same path must be absent under the other root, or the switch would have had no effect on
    // where the write went.
    EXPECT_FALSE(store.keyExists(RootKey::CurrentUser, "SOFTWARE\\Vendor"));
}

TEST(RegistryKeys, ReadsDoNotCreateAMissingStore) {
    TempStore store;
    const auto& file = store.locations().currentUser;
    {
        Registry registry(store.locations());
        EXPECT_FALSE(registry.keyExists(kKey));
        EXPECT_FALSE(registry.openKey(kKey, false));
        EXPECT_TRUE(registry.keyExists(""));  // the root itself
    }
    // Not even the folder may appear: asking for a key or opening it without creation leaves the
    // disk as it was.
    EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
    {
        Registry registry(store.locations());
        // Opening with creation is what makes the folder and the file.
        ASSERT_TRUE(registry.openKey(kKey, true));
    }
    EXPECT_TRUE(std::filesystem::exists(file));
}

// A store that is there but cannot be read is a fault naming its file, never an empty store:
// else a damaged store would read as "no download directory".
struct UnreadableStore {
    const char* label;
    const char* fault;  // in the message, after the file's name
    // Set for a case that works through file permissions. It is skipped for root, and the
    // permissions are given back at the end of the test.
    bool needsPermissions;
    // Puts the fault at the store's path. It expects the parent folder to exist and nothing at the
    // path itself. The entries can be lambdas because they capture nothing.
    void (*make)(const std::filesystem::path& file);
};

// Each fault text has to match exactly, as the test compares the whole message. The link loop is a
// link that names itself: its relative target is looked up in its own folder and leads back to the
// link.
const UnreadableStore kUnreadableStores[] = {
    {"not_sqlite", "file is not a database", false,
     [](const std::filesystem::path& file) { std::ofstream(file) << "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software]\r\n"; }},
    {"folder", "a folder stands where the store file should be", false,
     [](const std::filesystem::path& file) { std::filesystem::create_directory(file); }},
    // Unreadable for root too, where the permission case cannot be made.
    {"link_loop", "Too many levels of symbolic links", false,
     [](const std::filesystem::path& file) { std::filesystem::create_symlink(file.filename(), file); }},
    {"no_read_permission", "Permission denied", true,
     [](const std::filesystem::path& file) {
         // The content goes in first, because the file cannot be opened for writing once its
         // permissions are gone.
         std::ofstream(file) << "x";
         std::filesystem::permissions(file, std::filesystem::perms::none);
     }},
};

class RegistryUnreadableStore : public ::testing::TestWithParam<UnreadableStore> {};

TEST_P(RegistryUnreadableStore, ReadsFailWithTheFileAndTheFault) {
    // The effective user counts here, since that is the one file access is checked against.
    if (GetParam().needsPermissions && ::geteuid() == 0)
        GTEST_SKIP() << "running as root, which reads any file: no unreadable store can be made";
    TempStore store;
    const auto& file = store.locations().currentUser;
    // The temporary store does not make this folder by itself, and the fault needs a place to
    // stand.
    std::filesystem::create_directories(file.parent_path());
    GetParam().make(file);
    const std::string expected = "registry store " + file.string() + ": " + GetParam().fault;

    Registry registry(store.locations());
    // The list of std::function gives the three lambdas, each of its own type, one common type to
    // loop over. Opening with creation is among them because it must not replace a damaged store
    // with a new one.
    for (auto call : std::initializer_list<std::function<void()>>{
             [&] { registry.keyExists("Software"); },
             [&] { registry.openKey("Software", false); },
             [&] { registry.openKey("Software", true); },
         }) {
        try {
            call();
            // Reached only if the call returned. It records the failure without leaving the loop,
            // so the other calls are still tried.
            ADD_FAILURE() << "no error";
        } catch (const HiveError& error) {
            EXPECT_EQ(std::string(error.what()), expected);
        }
    }
    EXPECT_FALSE(registry.hasOpenKey());
    // Writes keep their own message.
    EXPECT_EQ(Capture<bool>([&] { return registry.writeInteger("tc", 1), true; }), Outcome<bool>(Error{SetFailed("tc")}));
    if (GetParam().needsPermissions)
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);  // so that it can be removed
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistryUnreadableStore, ::testing::ValuesIn(kUnreadableStores),
                         [](const auto& info) { return std::string(info.param.label); });

// A reading handler that ticks a check box runs the box's own handler, which writes the same
// value with a second access object while the first still has the key open.
TEST(RegistryKeys, SecondObjectWritesAtOnceWhileTheFirstHoldsTheKey) {
    // The reader keeps its key open from here to the end, across the writer's whole life.
    TempStore store;
    Registry reader(store.locations());
    ASSERT_TRUE(reader.openKey("Software\\Vantrell\\Orbitrove\\FD", true));
    reader.writeBool("ComSave", true);
    EXPECT_TRUE(reader.readBool("ComSave"));

    // The clock covers making the second object, opening the key and both writes, so a wait at any
    // of these steps would count.
    auto started = std::chrono::steady_clock::now();
    {
        Registry writer(store.locations());
        ASSERT_TRUE(writer.openKey("Software\\Vantrell\\Orbitrove\\FD", true));
        writer.writeBool("ComSave", false);
        writer.writeBool("SatSave", true);
    }
    // Well below the busy timeout: nothing was waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));

    // The reader never read all values at once, so it holds no copy and sees the writer's changes
    // without opening the key again.
    EXPECT_FALSE(reader.readBool("ComSave"));
    EXPECT_TRUE(reader.readBool("SatSave"));
    // The first object can still write after the second has come and gone; its open key was not
    // disturbed.
    reader.writeBool("AstSave", true);
    EXPECT_EQ(store.dword("Software\\Vantrell\\Orbitrove\\FD", "AstSave"), 1u);
}

}  // namespace registry_test
}  // namespace orbitrove::settings
