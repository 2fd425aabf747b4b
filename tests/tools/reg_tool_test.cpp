// orbitrove-reg as a program: its commands, output and exit codes on temporary stores.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "RegCommands.h"
#include "RegText.h"
#include "RegToolHarness.h"
#include "SmallTmpfs.h"

namespace orbitrove::testing {
namespace reg_tool_test {

using namespace std::string_literals;

using settings::RootKey;
using settings::Value;
using settings::ValueType;

const std::string kNotFound = "ERROR: The system was unable to find the specified registry key or value.\n";
const std::string kDone = "The operation completed successfully.\n";
const std::string kKey = "HKCU\\Software\\Vantrell\\Test";
const std::string kFullKey = "HKEY_CURRENT_USER\\Software\\Vantrell\\Test";

Value Bytes(ValueType type, std::string bytes) { return {type, {bytes.begin(), bytes.end()}}; }

std::string FileText(const std::filesystem::path& file) { return regtool::DecodeTextFile(ReadBytes(file)); }

class RegTool : public ::testing::Test {
protected:
    // Runs the tool and expects success with reg.exe's message.
    void ok(const std::vector<std::string>& args) {
        auto result = stores.reg(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, kDone);
        EXPECT_EQ(result.err, "");
    }
    std::filesystem::path file(const std::string& name) { return stores.dir() / name; }

    RegToolStores stores;
};

TEST_F(RegTool, AddQueryDeleteRoundTrip) {
    ok({"add", kKey, "/ve", "/d", "def"});
    ok({"add", kKey, "/v", "Str", "/d", "hello world"});
    ok({"add", kKey, "/v", "Dw", "/t", "REG_DWORD", "/d", "0x1F"});
    ok({"add", kKey, "/v", "Qw", "/t", "reg_qword", "/d", "4886718345"});
    ok({"add", kKey, "/v", "Bin", "/t", "REG_BINARY", "/d", "0aFF10"});
    ok({"add", kKey, "/v", "Multi", "/t", "REG_MULTI_SZ", "/d", "a\\0b\\0c"});
    ok({"add", kKey, "/v", "Exp", "/t", "REG_EXPAND_SZ", "/d", "%HOME%/Grüße"});
    ok({"add", kKey, "/v", "Empty"});
    ok({"add", kKey, "/v", "None", "/t", "REG_NONE", "/d", "ab"});
    ok({"add", kKey + "\\Sub1"});
    ok({"add", "hkey_current_user\\software\\vantrell\\test\\sub0", "-f"});

    // Stored as the applet reads them: UTF-8 strings with their NUL, little-endian numbers.
    EXPECT_EQ(stores.store().value(RootKey::CurrentUser, "Software\\Vantrell\\Test", "str"),
              Bytes(ValueType::String, "hello world\0"s));
    EXPECT_EQ(stores.store().dword("Software\\Vantrell\\Test", "Dw"), 0x1Fu);
    EXPECT_EQ(stores.store().value(RootKey::CurrentUser, "Software\\Vantrell\\Test", "Multi"),
              Bytes(ValueType::MultiString, "a\0b\0c\0\0"s));
    EXPECT_TRUE(stores.store().keyExists("Software\\Vantrell\\Test\\Sub0"));

    auto all = stores.reg({"query", "hkcu\\SOFTWARE\\vantrell\\test"});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_EQ(all.out, "\n" + kFullKey + "\n"
                       "    (Default)    REG_SZ    def\n"
                       "    Str    REG_SZ    hello world\n"
                       "    Dw    REG_DWORD    0x1f\n"
                       "    Qw    REG_QWORD    0x123456789\n"
                       "    Bin    REG_BINARY    0AFF10\n"
                       "    Multi    REG_MULTI_SZ    a\\0b\\0c\n"
                       "    Exp    REG_EXPAND_SZ    %HOME%/Grüße\n"
                       "    Empty    REG_SZ    \n"
                       "    None    REG_NONE    616200\n"
                       "\n" + kFullKey + "\\sub0\n" + kFullKey + "\\Sub1\n");

    auto one = stores.reg({"query", kKey, "/v", "DW"});
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_EQ(one.out, "\n" + kFullKey + "\n    Dw    REG_DWORD    0x1f\n\n");
    EXPECT_EQ(stores.reg({"query", kKey, "/ve"}).out, "\n" + kFullKey + "\n    (Default)    REG_SZ    def\n\n");

    // /f replaces an existing value, also with another type.
    ok({"add", kKey, "/v", "Str", "/t", "REG_DWORD", "/d", "7", "/f"});
    EXPECT_EQ(stores.store().dword("Software\\Vantrell\\Test", "Str"), 7u);

    ok({"delete", kKey, "/v", "Str", "/f"});
    auto gone = stores.reg({"query", kKey, "/v", "Str"});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_EQ(gone.out, "");
    EXPECT_EQ(gone.err, kNotFound);
    ok({"delete", kKey, "/ve", "/f"});
    EXPECT_FALSE(stores.store().value(RootKey::CurrentUser, "Software\\Vantrell\\Test", ""));
    ok({"delete", kKey, "/va", "/f"});
    EXPECT_EQ(stores.reg({"query", kKey}).out, "\n" + kFullKey + "\\sub0\n" + kFullKey + "\\Sub1\n");

    ok({"delete", kKey, "/f"});
    EXPECT_FALSE(stores.store().keyExists("Software\\Vantrell\\Test"));
    EXPECT_FALSE(stores.store().keyExists("Software\\Vantrell\\Test\\Sub1"));
    EXPECT_TRUE(stores.store().keyExists("Software\\Vantrell"));
}

TEST_F(RegTool, QueryListsKeysAsRegExeDoes) {
    ok({"add", "HKLM\\Software\\Top\\A\\B", "/v", "x", "/d", "1"});
    ok({"add", "HKLM\\Software\\Top\\C"});
    const std::string top = "HKEY_LOCAL_MACHINE\\Software\\Top";
    // A key without values prints no line of its own, only its subkeys.
    EXPECT_EQ(stores.reg({"query", "HKLM\\Software\\Top"}).out, "\n" + top + "\\A\n" + top + "\\C\n");
    // /s: every key below the one asked for gets its line and a blank line after its values.
    EXPECT_EQ(stores.reg({"query", "HKLM\\Software\\Top", "/s"}).out,
              "\n" + top + "\\A\n\n" + top + "\\A\\B\n    x    REG_SZ    1\n\n" + top + "\\C\n\n");
    EXPECT_EQ(stores.reg({"query", "HKLM\\Software\\Top", "/v", "x", "/s"}).out,
              "\n" + top + "\\A\\B\n    x    REG_SZ    1\n\n");
    EXPECT_EQ(stores.reg({"query", "HKEY_LOCAL_MACHINE"}).out, "\nHKEY_LOCAL_MACHINE\\Software\n");
}

TEST_F(RegTool, MissingKeysAndValuesAreReportedAsRegExeDoes) {
    ok({"add", kKey, "/v", "x", "/d", "1"});
    const std::vector<std::vector<std::string>> commands{
        {"query", "HKCU\\Software\\Nope"},          {"query", kKey, "/v", "y"},
        {"query", kKey, "/ve"},                     {"query", "HKCU\\Software", "/v", "y", "/s"},
        {"delete", "HKCU\\Software\\Nope", "/f"},   {"delete", kKey, "/v", "y", "/f"},
        {"export", "HKLM\\Software", file("x.reg").string(), "/y"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0] + " " + args[1] + " " + args.back());
        auto result = stores.reg(args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, kNotFound);
    }
    EXPECT_FALSE(std::filesystem::exists(file("x.reg")));
}

// Every value form of a .reg file, as export writes it.
const std::string kExported =
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Vantrell\\RoundTrip]\n"
    "@=\"default\"\n"
    "\"Text\"=\"say \\\"hi\\\" in c:\\\\dir\\nnext\"\n"
    "\"Grüße\"=\"日本\"\n"
    "\"Dword\"=dword:00ff0010\n"
    "\"Binary\"=hex:00,ff,10\n"
    "\"Expand\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,00,e9,00,00,00\n"
    "\"Multi\"=hex(7):61,00,00,00,e9,00,00,00,00,00\n"
    "\"Qword\"=hex(b):89,67,45,23,01,00,00,00\n"
    "\"None\"=hex(0):01,02\n"
    "\"Odd\"=hex(20):01\n"
    "\"NoNul\"=hex(1):61,00\n"
    "\"Long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
    "  16,17,18,19,1a,1b,1c,1d\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Vantrell\\RoundTrip\\Sub]\n"
    "\"Big\"=hex(5):01,02,03,04\n"
    "\n";

// The same values in a looser spelling, with lines that delete and a second root.
const std::string kImported =
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "; defaults\n"
    "[HKCU\\Software\\Vantrell\\RoundTrip]\n"
    "@=\"default\"\n"
    "\"Text\"=\"say \\\"hi\\\" in c:\\\\dir\\nnext\"\n"
    "\"Grüße\"=\"日本\"\n"
    "\"Dword\"=dword:ff0010\n"
    "\"Binary\"=hex:00,FF,10\n"
    "\"Expand\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,00,e9,00,00,00\n"
    "\"Multi\"=hex(7):61,00,00,00,e9,00,00,00,00,00\n"
    "\"Qword\"=hex(b):89,67,45,23,01,00,00,00\n"
    "\"None\"=hex(0):01,02\n"
    "\"Odd\"=hex(20):01\n"
    "\"NoNul\"=hex(1):61,00\n"
    "\"Removed\"=\"soon gone\"\n"
    "\"Long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,\\\n"
    "  10,11,12,13,14,15,16,17,18,19,1a,1b,1c,1d\n"
    "\"Removed\"=-\n"
    "\n"
    "[HKCU\\Software\\Vantrell\\RoundTrip\\Gone]\n"
    "\"x\"=\"y\"\n"
    "[-HKCU\\Software\\Vantrell\\RoundTrip\\Gone]\n"
    "[HKCU\\Software\\Vantrell\\RoundTrip\\Sub]\n"
    "\"Big\"=hex(5):01,02,03,04\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Vantrell\\Machine]\n"
    "\"Path\"=\"/opt/skymap\"\n";

TEST_F(RegTool, ImportAndExportRoundTripEveryValueForm) {
    WriteBytes(file("in.reg"), kImported);
    ok({"import", file("in.reg").string()});

    const std::string key = "Software\\Vantrell\\RoundTrip";
    auto& store = stores.store();
    EXPECT_EQ(store.string(key, "Grüße"), "日本");
    EXPECT_EQ(store.value(RootKey::CurrentUser, key, "Expand"),
              Bytes(ValueType::ExpandString, "%TEMP%\\é\0"s));
    EXPECT_EQ(store.value(RootKey::CurrentUser, key, "Multi"), Bytes(ValueType::MultiString, "a\0é\0\0"s));
    EXPECT_EQ(store.value(RootKey::CurrentUser, key, "NoNul"), Bytes(ValueType::String, "a"));
    EXPECT_FALSE(store.value(RootKey::CurrentUser, key, "Removed"));
    EXPECT_FALSE(store.keyExists(key + "\\Gone"));
    EXPECT_EQ(store.string(RootKey::LocalMachine, "Software\\Vantrell\\Machine", "Path"), "/opt/skymap");

    auto query = stores.reg({"query", "HKCU\\Software\\Vantrell\\RoundTrip", "/s"});
    EXPECT_NE(query.out.find("\n    Expand    REG_EXPAND_SZ    %TEMP%\\é\n"), std::string::npos) << query.out;
    EXPECT_NE(query.out.find("\n    Multi    REG_MULTI_SZ    a\\0é\n"), std::string::npos) << query.out;
    EXPECT_NE(query.out.find("\n    Big    REG_DWORD_BIG_ENDIAN    0x1020304\n"), std::string::npos) << query.out;

    ok({"export", "HKCU\\Software\\Vantrell\\RoundTrip", file("out.reg").string()});
    auto bytes = ReadBytes(file("out.reg"));
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 0xFF);  // UTF-16LE with a byte-order mark, CRLF line ends, as reg.exe writes
    EXPECT_EQ(bytes[1], 0xFE);
    EXPECT_EQ(bytes, regtool::EncodeRegFileText(kExported));
    EXPECT_EQ(FileText(file("out.reg")), [] {
        std::string crlf;
        for (char c : kExported)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return crlf;
    }());

    // Our own file, imported into empty stores, gives the same values back.
    RegToolStores fresh;
    auto imported = fresh.reg({"import", file("out.reg").string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    RegToolStores onlyUser;
    WriteBytes(onlyUser.dir() / "in.reg", kImported);
    ASSERT_EQ(onlyUser.reg({"import", (onlyUser.dir() / "in.reg").string()}).exitCode, 0);
    ASSERT_EQ(onlyUser.reg({"delete", "HKLM\\Software", "/f"}).exitCode, 0);
    EXPECT_EQ(fresh.snapshot(), onlyUser.snapshot());
}

TEST_F(RegTool, ImportKeepSetsOnlyMissingValues) {
    stores.store().setString("Software\\Vantrell\\Orbitrove\\CometURL", "current", "http://mine.example/c.txt");
    WriteBytes(file("defaults.reg"),
               "Windows Registry Editor Version 5.00\r\n\r\n"
               "[HKEY_CURRENT_USER\\Software\\Vantrell\\Orbitrove\\CometURL]\r\n"
               "\"current\"=\"http://default.example/c.txt\"\r\n"
               "[HKEY_CURRENT_USER\\Software\\Vantrell\\Orbitrove\\FC]\r\n"
               "\"tc\"=dword:00ff0000\r\n"
               "\"tc\"=dword:00000001\r\n");
    ok({"import", file("defaults.reg").string(), "/keep"});
    EXPECT_EQ(stores.store().string("Software\\Vantrell\\Orbitrove\\CometURL", "current"), "http://mine.example/c.txt");
    // A value the file itself sets twice is not "already present": its last line wins.
    EXPECT_EQ(stores.store().dword("Software\\Vantrell\\Orbitrove\\FC", "tc"), 1u);

    ok({"import", file("defaults.reg").string()});
    EXPECT_EQ(stores.store().string("Software\\Vantrell\\Orbitrove\\CometURL", "current"),
              "http://default.example/c.txt");
}

TEST_F(RegTool, BadInputReportsAnErrorAndLeavesTheStoresUnchanged) {
    stores.store().setString(kKey.substr(5), "keep", "me");
    stores.store().setString(RootKey::LocalMachine, "Software\\M", "m", "1");
    const std::string before = stores.snapshot();
    ASSERT_NE(before.find("keep"), std::string::npos);

    auto regFile = [&](const std::string& name, const std::string& body) {
        // Lines 1 to 6 would change both stores; the error comes at line 7 or later.
        WriteBytes(file(name), "Windows Registry Editor Version 5.00\n\n[-HKLM\\Software\\M]\n"
                               "[HKCU\\Software\\Vantrell\\Test]\n\"keep\"=\"changed\"\n\"new\"=dword:1\n" + body);
        return file(name).string();
    };
    struct Case {
        std::vector<std::string> args;
        std::string fragment;
    };
    const std::vector<Case> cases{
        {{"add", "HKCR\\Software\\X", "/v", "a", "/d", "1"}, "unknown root key \"HKCR\""},
        {{"add", kKey, "/v", "a", "/t", "REG_FOO", "/d", "1"}, "unknown type \"REG_FOO\""},
        {{"add", kKey, "/v", "a", "/t", "REG_DWORD", "/d", "4294967296"}, "is not a REG_DWORD number"},
        {{"add", kKey, "/v", "a", "/t", "REG_DWORD"}, "needs a number after /d"},
        {{"add", kKey, "/v", "a", "/t", "REG_BINARY", "/d", "0g"}, "not REG_BINARY data"},
        {{"add", kKey, "/v", "a", "/ve", "/d", "1"}, "Invalid syntax: /v and /ve"},
        {{"add", kKey, "/v", "a", "/v", "b"}, "given twice"},
        {{"add", kKey, "/v"}, "needs an argument"},
        {{"add", kKey, "/x"}, "unknown option \"/x\""},
        {{"add", kKey, "extra"}, "unexpected argument \"extra\""},
        {{"add", kKey, "/v", "keep", "/d", "changed"}, "already exists"},
        {{"add", "HKCU\\a\\\\b"}, "empty component"},
        {{"frobnicate", kKey}, "unknown command"},
        {{"query"}, "Invalid syntax"},
        {{"delete", kKey}, "needs /f"},
        {{"delete", kKey, "/v", "keep"}, "needs /f"},
        {{"delete", "HKCU", "/f"}, "root key cannot be deleted"},
        {{"import", regFile("root.reg", "[HKEY_CLASSES_ROOT\\x]\n")}, "line 7: unknown root key"},
        {{"import", regFile("type.reg", "\"x\"=hex(zz):01\n")}, "line 7: hex(N): needs a type number"},
        {{"import", regFile("line.reg", "\"a\"=\"b\"\n\n\"x\"=hex:01,\\\n  02,\\\n  0x3\n")}, "line 11: \"0x3\""},
        {{"import", regFile("tail.reg", "\"x\"=hex(7):00,d8\n")}, "line 7:"},
        {{"import", file("missing.reg").string()}, "Cannot open the file"},
        {{"import", stores.dir().string() + "/"}, "Cannot read the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        auto result = stores.reg(c.args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind("ERROR: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.fragment), std::string::npos) << result.err;
        EXPECT_EQ(stores.snapshot(), before);
    }
}

// The machine store as a user without administrator rights sees it: readable, not writable.
// (Root passes file-permission checks, so the store is made read-only through its locations.)
TEST_F(RegTool, ReadOnlyMachineStoreRefusesWritesAndImportsNothing) {
    stores.store().setString(RootKey::LocalMachine, "Software\\M", "m", "1");
    settings::StoreLocations readOnly = stores.locations();
    readOnly.localMachineReadOnly = true;
    const std::string before = stores.snapshot();
    WriteBytes(file("both.reg"), "Windows Registry Editor Version 5.00\n\n[HKCU\\Software\\U]\n\"u\"=\"1\"\n"
                                 "[HKLM\\Software\\M]\n\"m\"=\"2\"\n");
    auto run = [&](const std::vector<std::string>& args) {
        std::ostringstream out, err;
        int code = regtool::RunRegTool(args, out, err, {}, readOnly);
        return std::make_tuple(code, out.str(), err.str());
    };
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"add", "HKLM\\Software\\M", "/v", "m", "/d", "2", "/f"},
             {"delete", "HKLM\\Software\\M", "/f"},
             {"import", file("both.reg").string()}}) {
        SCOPED_TRACE(args[0]);
        auto [code, out, err] = run(args);
        EXPECT_EQ(code, 1);
        EXPECT_EQ(err.rfind("ERROR: Access is denied. HKEY_LOCAL_MACHINE can only be read by this user.", 0), 0u) << err;
        EXPECT_EQ(stores.snapshot(), before);
    }
    auto [code, out, err] = run({"query", "HKLM\\Software\\M", "/v", "m"});
    EXPECT_EQ(code, 0) << err;
    EXPECT_EQ(out, "\nHKEY_LOCAL_MACHINE\\Software\\M\n    m    REG_SZ    1\n\n");
}

TEST_F(RegTool, ExportAsksBeforeReplacingAFile) {
    ok({"add", kKey, "/v", "a", "/d", "1"});
    WriteBytes(file("x.reg"), "precious");
    auto refused = stores.reg({"export", kKey, file("x.reg").string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("add /y"), std::string::npos) << refused.err;
    EXPECT_EQ(FileText(file("x.reg")), "precious");
    ok({"export", kKey, file("x.reg").string(), "/Y"});
    EXPECT_NE(FileText(file("x.reg")).find("\"a\"=\"1\""), std::string::npos);
}

// An export that cannot be written to its end (here a disk too small for it) keeps the file it
// was to replace as it was, and leaves no part of itself behind.
TEST_F(RegTool, AnExportCutShortKeepsThePreviousFileWhole) {
    SmallTmpfs disk(16 * 1024);
    ORBITROVE_REQUIRE_TMPFS(disk);
    const std::filesystem::path target = disk.dir() / "backup.reg";
    WriteBytes(target, "previous export");
    ok({"add", kKey, "/v", "big", "/t", "REG_BINARY", "/d", std::string(64 * 1024, 'a')});
    auto failed = stores.reg({"export", kKey, target.string(), "/y"});
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_NE(failed.err.find("Cannot write the file " + target.string()), std::string::npos) << failed.err;
    EXPECT_EQ(FileText(target), "previous export");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(disk.dir()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"backup.reg"});
}

TEST_F(RegTool, HelpNamesEveryCommandAndTheKeepFlag) {
    auto help = stores.reg({"/?"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* word : {"add KEY", "query KEY", "delete KEY", "import FILE [/keep]", "export KEY FILE", "/keep"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    auto importHelp = stores.reg({"import", "/?"});
    EXPECT_EQ(importHelp.exitCode, 0);
    EXPECT_NE(importHelp.out.find("/keep"), std::string::npos);
    auto none = stores.reg({});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("add KEY"), std::string::npos);
}

}  // namespace reg_tool_test
}  // namespace orbitrove::testing
