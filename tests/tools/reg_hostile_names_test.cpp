// Key and value names with control characters: refused where they enter, never exported, and
// escaped, like such data, where query prints them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RegToolHarness.h"

namespace orbitrove::testing {
namespace reg_hostile_names_test {

using settings::RootKey;
using settings::Value;
using settings::ValueType;

const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";
// What a line break in a name would smuggle into an exported file: a key of its own.
const std::string kInjected = "\n[HKEY_LOCAL_MACHINE\\Software\\Pwned]\n\"Run\"=\"evil\"\n[HKEY_CURRENT_USER\\x";

class RegHostileNames : public ::testing::Test {
protected:
    std::string regFile(const std::string& name, const std::string& body) {
        WriteBytes(stores.dir() / name, kHeader + body);
        return (stores.dir() / name).string();
    }
    RegToolStores stores;
};

TEST_F(RegHostileNames, AddAndImportRefuseThem) {
    stores.store().setString("Software\\U", "u", "before");
    const std::string before = stores.snapshot();
    struct Case {
        std::vector<std::string> args;
        std::string fragment;
    };
    const std::vector<Case> cases{
        {{"add", "HKCU\\Software\\Evil" + kInjected}, "key name \"Software\\Evil\\x0A[HKEY_LOCAL_MACHINE"},
        {{"add", "HKCU\\Software\\U", "/v", "tab\there", "/d", "x"}, "value name \"tab\\x09here\""},
        {{"add", "HKCU\\Software\\U", "/v", "next\xC2\x85line", "/d", "x"}, "(U+0085)"},
        {{"add", "HKCU\\Software\\U", "/v", "del\x7F", "/d", "x"}, "(U+007F)"},
        {{"import", regFile("key.reg", "[HKCU\\Software\\U]\n\"ok\"=\"1\"\n[HKCU\\Software\\a\x1b[2Jb]\n")},
         "line 5: the key name \"Software\\a\\x1B[2Jb\""},
        {{"import", regFile("cr.reg", "[HKCU\\Software\\a\rb]\n")}, "line 3: the key name"},
        {{"import", regFile("value.reg", "[HKCU\\Software\\U]\n\"a\\nb\"=\"x\"\n")},
         "line 4: the value name \"a\\x0Ab\" holds a control character (U+000A)"},
        {{"import", regFile("delete.reg", "[HKCU\\Software\\U]\n\"a\\rb\"=-\n")}, "line 4: the value name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args.back());
        auto result = stores.reg(c.args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err.rfind("ERROR: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.fragment), std::string::npos) << result.err;
        // The message shows the name escaped, so it cannot drive the terminal either.
        EXPECT_EQ(result.err.find_first_of("\r\t\x1b\x7f"), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        EXPECT_EQ(stores.snapshot(), before);
    }
}

// Names stored before they were refused (or by another program) do not round-trip through a
// .reg file: the export fails, names them safely, and leaves the file it would replace alone.
TEST_F(RegHostileNames, ExportOfAStoredHostileNameFailsAndWritesNothing) {
    auto& store = stores.store();
    store.setString("Software\\Good", "fine", "1");
    store.createKey(RootKey::CurrentUser, "Software\\Evil" + kInjected);
    store.setString("Software\\Values", "v" + kInjected, "x");

    const auto out = stores.dir() / "out.reg";
    for (const std::string key : {"HKCU\\Software", "HKCU\\Software\\Values"}) {
        SCOPED_TRACE(key);
        WriteBytes(out, "old");
        auto result = stores.reg({"export", key, out.string(), "/y"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err.rfind("ERROR: Cannot export HKEY_CURRENT_USER\\Software", 0), 0u) << result.err;
        EXPECT_NE(result.err.find("\\x0A[HKEY_LOCAL_MACHINE"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("Nothing was written."), std::string::npos) << result.err;
        EXPECT_EQ(ReadBytes(out), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    }

    // The rest of the store still exports and reads back; nothing reaches the machine store.
    auto good = stores.reg({"export", "HKCU\\Software\\Good", out.string(), "/y"});
    ASSERT_EQ(good.exitCode, 0) << good.err;
    RegToolStores fresh;
    auto imported = fresh.reg({"import", out.string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(fresh.store().string("Software\\Good", "fine"), "1");
    EXPECT_FALSE(fresh.store().keyExists(RootKey::LocalMachine, "Software\\Pwned"));
}

// What query prints of the store reaches a terminal: control characters, C1 controls and bytes
// that are not UTF-8 are escaped, letters of any script are kept, and a backslash is doubled
// only where it would make an escape of the text after it.
TEST_F(RegHostileNames, QueryEscapesWhatWouldDriveTheTerminal) {
    struct Case {
        std::string name;
        std::string data;
        std::string shown;  // the value's line after its name and type
    };
    const std::vector<Case> cases{
        {"title", "\x1b]0;pwned\x07red", "\\x1B]0;pwned\\x07red"},
        {"csi", "a\xC2\x9B" "2Jb", "a\\u009B2Jb"},
        {"bytes", "ok\xFF\xC3", "ok\\xFF\\xC3"},
        {"letters", "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC", "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC"},
        {"path", "C:\\Sky\\x64\\xfiles\\", "C:\\Sky\\\\x64\\xfiles\\"},
        {"before escape", "a\\\\\x1b", "a\\\\\\\\\\x1B"},
        {"del", "\x7f", "\\x7F"},
    };
    auto& store = stores.store();
    for (const auto& c : cases)
        store.setString("Software\\Shown", c.name, c.data);
    store.setString("Software\\Shown", "name\x1b[2J", "x");
    store.createKey(RootKey::CurrentUser, "Software\\Shown\\key\x1b[31m");

    auto result = stores.reg({"query", "HKCU\\Software\\Shown"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const auto& c : cases)
        EXPECT_NE(result.out.find("    " + c.name + "    REG_SZ    " + c.shown + "\n"), std::string::npos)
            << c.name << " in\n" << result.out;
    EXPECT_NE(result.out.find("    name\\x1B[2J    REG_SZ    x\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("HKEY_CURRENT_USER\\Software\\Shown\\key\\x1B[31m\n"), std::string::npos) << result.out;
    for (const auto& args : std::vector<std::vector<std::string>>{{"query", "HKCU\\Software\\Shown"},
                                                                  {"query", "HKCU\\Software", "/s"},
                                                                  {"query", "HKCU\\Software\\Shown", "/v", "title"}}) {
        auto printed = stores.reg(args);
        EXPECT_EQ(printed.exitCode, 0) << printed.err;
        EXPECT_EQ(printed.out.find_first_of(std::string("\x1b\x07\x7f\xff", 4)), std::string::npos) << printed.out;
        EXPECT_EQ(printed.out.find("\xC2\x9B"), std::string::npos) << printed.out;
    }
}

}  // namespace reg_hostile_names_test
}  // namespace orbitrove::testing
