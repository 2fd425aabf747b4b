// A root's store through OpenHive, the same on every platform: the SQLite file on Linux, the
// registry itself on Windows (the Windows build runs it under Wine). Every key lives under one
// base key, removed before and after, so the real registry keeps nothing. What one store alone
// can arrange stays with it: sqlite_hive_test.cpp (files, the values' order, permissions,
// damage, a busy store), tests/windows/win32_hive_test.cpp (UTF-16 bytes, values other programs
// wrote, the machine root).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "HiveValues.h"
#include "TempFolder.h"
#include "settings/Hive.h"
#include "settings/Stores.h"

namespace orbitrove::settings {
namespace hive_test {

using namespace std::string_literals;

// The tests reach the store by paths that K() puts below this key, which SetUp empties and
// TearDown removes. They write through the fixture's hive and read back through it or through a
// second Hive opened on the same locations. Keys have to be created before values are set, because
// setValue on a missing key throws instead of creating it.
const std::string kBase = "Software\\Orbitrove Tests\\Hive";

// A key path under the base.
std::string K(const std::string& path) { return path.empty() ? kBase : kBase + "\\" + path; }

// Adds no terminator: the caller writes it, as in "d\0"s, which gives two bytes. The s suffix
// matters, since a plain literal would be cut at its first NUL.
Value Text(ValueType type, const std::string& utf8) { return Value{type, std::vector<std::uint8_t>(utf8.begin(), utf8.end())}; }
Value Bytes(ValueType type, std::vector<std::uint8_t> data) { return Value{type, std::move(data)}; }
using orbitrove::testing::Dword;
using orbitrove::testing::Names;

class HiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        locations.currentUser = folder.dir() / "HKEY_CURRENT_USER.db";  // unused on Windows
        locations.localMachine = folder.dir() / "HKEY_LOCAL_MACHINE.db";
        // The locations have to be filled in before this call, which is handed them to find the
        // store.
        hive = OpenHive(RootKey::CurrentUser, locations);
        // Clears what an interrupted earlier run may have left. For a missing key deleteKey only
        // returns false, so the first run passes here too.
        hive->deleteKey(kBase);
        hive->createKey(kBase);
    }
    void TearDown() override { hive->deleteKey(kBase); }

    orbitrove::testing::TempFolder folder;
    StoreLocations locations;
    std::unique_ptr<Hive> hive;
};

TEST_F(HiveTest, ValuesComeBackAsTheyWereSet) {
    // The cases pair up easily confused values: an empty value name, a string of just its NUL, a
    // binary value with no bytes, and NULs inside the data. Bytes must come back untouched and in
    // order, so the Dword 0x12345678 is listed low byte first.
    const struct {
        std::string key, name;
        Value value;
    } cases[] = {
        {"SkyMap Software\\SkyMap Pro 12", "Comet File", Text(ValueType::String, "C:\\Data\\comet.cat\0"s)},
        {"Kometen Ångström", "Bahn Ω 彗星", Text(ValueType::String, "D:\\Daten\\Kometen ä ö ü 彗星.cat\0"s)},
        {"Plain", "", Text(ValueType::String, "default value\0"s)},
        {"Plain", "Empty", Text(ValueType::String, "\0"s)},
        {"Plain", "Expand", Text(ValueType::ExpandString, "%LOCALAPPDATA%\\x\0"s)},
        {"Plain", "Several", Text(ValueType::MultiString, "one\0zwei ß\0\0"s)},
        {"Plain", "Count", Bytes(ValueType::Dword, {0x78, 0x56, 0x34, 0x12})},
        {"Plain", "Big", Bytes(ValueType::Qword, {1, 2, 3, 4, 5, 6, 7, 8})},
        {"Plain", "Blob", Bytes(ValueType::Binary, {0, 0xff, 0, 0x80})},
        {"Plain", "NoBytes", Bytes(ValueType::Binary, {})},
    };
    // All values are written before the first is read, so entries under "Plain" that overwrote one
    // another would show up.
    for (const auto& c : cases) {
        hive->createKey(K(c.key));
        hive->setValue(K(c.key), c.name, c.value);
    }
    // Reading through a second object shows that the values reached the store and are not just
    // remembered by the object that wrote them.
    const std::unique_ptr<Hive> reopened = OpenHive(RootKey::CurrentUser, locations);
    for (const auto& c : cases)
        EXPECT_EQ(reopened->value(K(c.key), c.name), c.value) << c.key << " / " << c.name;
}

TEST_F(HiveTest, NamesMatchWithoutRegardToCaseAndKeepTheirFirstSpelling) {
    hive->createKey(K("Software\\Vantrell"));
    // The first two parts exist already and keep their spelling; only the new parts take the one
    // given here. The stored path therefore becomes Software\Vantrell\Orbitrove\FC, mixed from
    // both calls.
    hive->createKey(K("SOFTWARE\\VANTRELL\\Orbitrove\\FC"));
    hive->createKey(K("software\\Ärger"));
    hive->setValue(K("software\\ärger"), "Comet URL", Text(ValueType::String, "x\0"s));

    EXPECT_TRUE(hive->keyExists(K("software\\vantrell\\orbitrove\\fc")));
    EXPECT_TRUE(hive->keyExists(K("SOFTWARE\\ÄRGER")));
    EXPECT_TRUE(hive->value(K("Software\\Ärger"), "COMET url"));
    EXPECT_EQ(hive->storedPath(K("SOFTWARE\\VANTRELL\\ORBITROVE\\FC")), K("Software\\Vantrell\\Orbitrove\\FC"));
    EXPECT_EQ(hive->storedPath(K("Software\\missing")), std::nullopt);
    EXPECT_EQ(hive->subkeys(K("software")), (std::vector<std::string>{"Vantrell", "Ärger"}));
    EXPECT_EQ(hive->subkeys(K("")), (std::vector<std::string>{"Software"}));
    EXPECT_EQ(Names(hive->values(K("Software\\Ärger"))), std::vector<std::string>{"Comet URL"});
    EXPECT_FALSE(hive->keyExists(K("Software\\Vantrell\\Orbitrove\\FC\\More")));
    // A name that is only the beginning of an existing one must not match.
    EXPECT_FALSE(hive->keyExists(K("Software\\Vantrel")));

    // Creating the Child keys makes the named parents on the way, and the listing below must show
    // those parents but not Child. A plain byte order would put Delta before alpha2; the expected
    // order ignores case.
    for (const char* name : {"beta", "Alpha", "gamma", "Delta", "alpha2"})
        hive->createKey(K(std::string("Sorted\\") + name + "\\Child"));
    EXPECT_EQ(hive->subkeys(K("sorted")), (std::vector<std::string>{"Alpha", "alpha2", "beta", "Delta", "gamma"}));
}

// Value names match without regard to case: a rewrite keeps the first spelling. (Their order is
// the store's own: the registry under Wine lists them by name.)
TEST_F(HiveTest, AValueRewrittenKeepsItsFirstSpelling) {
    hive->createKey(K("K"));
    hive->setValue(K("K"), "b", Dword(1));
    hive->setValue(K("K"), "a", Dword(2));
    hive->setValue(K("K"), "", Text(ValueType::String, "d\0"s));
    hive->setValue(K("K"), "c", Bytes(ValueType::Binary, {}));
    // Rewrites "a" with another type as well as another case. It must replace the Dword, not add a
    // fifth value.
    hive->setValue(K("K"), "A", Text(ValueType::String, "x\0"s));

    std::vector<NamedValue> values = hive->values(K("k"));
    // Sorting by name makes the indexes below independent of the store's own order: 1 is "a" and 3
    // is "c".
    std::sort(values.begin(), values.end(), [](const auto& x, const auto& y) { return x.name < y.name; });
    EXPECT_EQ(Names(values), (std::vector<std::string>{"", "a", "b", "c"}));
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[1].value, Text(ValueType::String, "x\0"s));
    EXPECT_EQ(values[3].value, Bytes(ValueType::Binary, {}));  // empty, yet there

    EXPECT_TRUE(hive->deleteValue(K("K"), "B"));
    // The call before removed "b" under the name "B", so nothing is left to delete and the result
    // is false.
    EXPECT_FALSE(hive->deleteValue(K("K"), "b"));
    EXPECT_EQ(hive->values(K("K")).size(), 3u);
}

TEST_F(HiveTest, MissingKeysAndValuesReadAsAbsent) {
    hive->createKey(K("Here"));
    EXPECT_FALSE(hive->keyExists(K("Gone")));
    EXPECT_EQ(hive->value(K("Gone"), "x"), std::nullopt);
    EXPECT_EQ(hive->value(K("Here"), "x"), std::nullopt);
    EXPECT_TRUE(hive->values(K("Gone")).empty());
    EXPECT_TRUE(hive->subkeys(K("Gone")).empty());
    EXPECT_FALSE(hive->deleteKey(K("Gone")));
    EXPECT_FALSE(hive->deleteValue(K("Here"), "x"));
    EXPECT_FALSE(hive->deleteValue(K("Gone"), "x"));
    EXPECT_THROW(hive->setValue(K("Gone"), "v", Dword(1)), HiveError);
    // The refused write must not have created the key as a side effect.
    EXPECT_FALSE(hive->keyExists(K("Gone")));
}

// Only the key and what is under it go: keys whose names begin the same stay.
TEST_F(HiveTest, DeletingAKeyTakesItsSubtreeAndNothingElse) {
    // The neighbours probe the edge of the subtree. In ASCII "]" comes directly after the
    // backslash, so "A\B]" sorts right behind everything that starts with "A\B\", and a range one
    // step too wide would take it along.
    for (const char* key : {"A\\B\\C", "A\\Bee", "AB", "A\\B2", "A\\B]", "Ä\\Ö", "Ä\\Ö\\Ü", "Ä\\Ö2"}) {
        hive->createKey(K(key));
        hive->setValue(K(key), "v", Dword(1));
    }
    // "A\B" came into being only as the parent of "A\B\C" and has no value yet; it needs one so
    // that its removal can be checked.
    hive->setValue(K("A\\B"), "v", Dword(2));
    EXPECT_TRUE(hive->deleteKey(K("a\\b")));
    EXPECT_FALSE(hive->keyExists(K("A\\B")));
    EXPECT_FALSE(hive->keyExists(K("A\\B\\C")));
    EXPECT_EQ(hive->value(K("A\\B"), "v"), std::nullopt);
    EXPECT_EQ(hive->value(K("A\\B\\C"), "v"), std::nullopt);
    for (const char* key : {"A\\Bee", "AB", "A\\B2", "A\\B]"})
        EXPECT_EQ(hive->value(K(key), "v"), Dword(1)) << key;
    EXPECT_FALSE(hive->deleteKey(K("A\\B")));
    // Created again, the key starts empty.
    hive->createKey(K("A\\B"));
    // Values left behind by the deletion would reappear here under the new key.
    EXPECT_TRUE(hive->values(K("A\\B")).empty());
    EXPECT_TRUE(hive->subkeys(K("A\\B")).empty());
    // Names beyond ASCII, whose bytes outnumber their letters.
    EXPECT_TRUE(hive->deleteKey(K("ä\\ö")));
    // "Ä\Ö" is three characters but five bytes in UTF-8, so a prefix length counted in the wrong
    // unit would miss this subkey or take "Ö2" too.
    EXPECT_FALSE(hive->keyExists(K("Ä\\Ö\\Ü")));
    EXPECT_EQ(hive->value(K("Ä\\Ö\\Ü"), "v"), std::nullopt);
    EXPECT_EQ(hive->subkeys(K("Ä")), (std::vector<std::string>{"Ö2"}));
}

TEST_F(HiveTest, AReadOnlyStoreReadsButRefusesEveryWrite) {
    hive->createKey(K("Key"));
    hive->setValue(K("Key"), "v", Dword(1));
    // A copy is changed, so the fixture's own hive stays writable and can check afterwards that
    // the refused writes altered nothing.
    StoreLocations readOnlyLocations = locations;
    readOnlyLocations.currentUserReadOnly = true;
    const std::unique_ptr<Hive> readOnly = OpenHive(RootKey::CurrentUser, readOnlyLocations);
    EXPECT_FALSE(readOnly->writable());
    EXPECT_EQ(readOnly->value(K("Key"), "v"), Dword(1));
    EXPECT_THROW(readOnly->createKey(K("Key\\New")), HiveError);
    EXPECT_THROW(readOnly->setValue(K("Key"), "v", Dword(2)), HiveError);
    EXPECT_THROW(readOnly->deleteValue(K("Key"), "v"), HiveError);
    EXPECT_THROW(readOnly->deleteKey(K("Key")), HiveError);
    EXPECT_EQ(hive->value(K("Key"), "v"), Dword(1));
    EXPECT_FALSE(hive->keyExists(K("Key\\New")));
}

}  // namespace hive_test
}  // namespace orbitrove::settings
