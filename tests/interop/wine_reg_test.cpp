// orbitrove-reg against a real reg.exe (Wine's): .reg files move both ways with the same values,
// and `query` prints the same lines. The prefix's user.reg, read and written directly, keeps the
// keys Wine keeps apart and the values Wine reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../tools/RegToolHarness.h"
#include "RegFile.h"
#include "settings/posix/SqliteHive.h"
#include "settings/Stores.h"
#include "settings/posix/WineServer.h"
#include "RegText.h"

namespace orbitrove::testing {
namespace wine_reg_test {

using namespace std::string_literals;

using settings::NamedValue;
using settings::RootKey;
using settings::Value;
using settings::ValueType;

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char digits[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(digits, sizeof digits, i ? ",%02x" : "%02x", bytes[i]);
        out += digits;
    }
    return out;
}

std::string HexPrefix(ValueType type) {
    if (type == ValueType::Binary)
        return "hex:";
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(type));
    return prefix;
}

Value Stored(ValueType type, const std::string& bytes) { return {type, {bytes.begin(), bytes.end()}}; }

std::vector<std::string> Reg(std::vector<std::string> args) {
    args.insert(args.begin(), "reg");
    return args;
}

std::vector<std::uint8_t> Counting(std::size_t count) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i * 7));
    return bytes;
}

struct KeyValues {
    std::string path;  // below HKEY_CURRENT_USER
    std::vector<NamedValue> values;
};

// Every value form, names in the order Wine keeps them (sorted), so both sides list them alike.
std::vector<KeyValues> ExpectedTree(const std::string& top) {
    return {
        {top,
         {
             {"", Stored(ValueType::String, "default\0"s)},
             {"Binary", {ValueType::Binary, {0x00, 0xff, 0x10}}},
             {"Dword", {ValueType::Dword, {0x10, 0x00, 0xff, 0x00}}},
             {"Empty", Stored(ValueType::String, std::string(1, '\0'))},
             {"Expand", Stored(ValueType::ExpandString, "%TEMP%\\x\0"s)},
             {"Long", {ValueType::Binary, Counting(60)}},
             {"Multi", Stored(ValueType::MultiString, "a\0bc\0\0"s)},
             {"None", {ValueType::None, {0x01, 0x02}}},
             {"Qword", {ValueType::Qword, {0x89, 0x67, 0x45, 0x23, 0x01, 0x00, 0x00, 0x80}}},
             {"Text", Stored(ValueType::String, std::string("say \"hi\" in c:\\dir\0", 19))},
             {"Zero", {ValueType::Dword, {0, 0, 0, 0}}},
         }},
        {top + "\\Sub", {{"Inner", Stored(ValueType::String, "x\0"s)}}},
        {top + "\\Unicode",
         {
             {"ExpandU", Stored(ValueType::ExpandString, "€ %X%\0"s)},
             {"Grüße", Stored(ValueType::String, "日本 Ünïcødé\0"s)},
             {"MultiU", Stored(ValueType::MultiString, "é\0ü\0\0"s)},
         }},
    };
}

// The tree as a .reg file in the spelling a person would write: strings quoted, UTF-16LE payloads.
std::string FixtureText(const std::string& top) {
    std::string text = "Windows Registry Editor Version 5.00\n\n";
    for (const auto& key : ExpectedTree(top)) {
        text += "[HKEY_CURRENT_USER\\" + key.path + "]\n";
        for (const auto& [name, value] : key.values) {
            text += name.empty() ? "@=" : "\"" + name + "\"=";
            std::string data(value.data.begin(), value.data.end());
            switch (value.type) {
            case ValueType::String: {
                std::string quoted;
                for (char c : data.substr(0, data.size() - 1))
                    quoted += c == '\\' || c == '"' ? std::string("\\") + c : std::string(1, c);
                text += "\"" + quoted + "\"";
                break;
            }
            case ValueType::Dword: {
                char digits[16];
                std::snprintf(digits, sizeof digits, "dword:%08x",
                              static_cast<unsigned>(value.data[0] | value.data[1] << 8 | value.data[2] << 16 |
                                                    value.data[3] << 24));
                text += digits;
                break;
            }
            case ValueType::ExpandString:
            case ValueType::MultiString:
                text += HexPrefix(value.type) + Hex(regtool::Utf8ToUtf16Le(data));
                break;
            default:
                text += HexPrefix(value.type) + Hex(value.data);
            }
            text += "\n";
        }
        text += "\n";
    }
    return text;
}

// The values of a .reg file by key, as read by our parser.
std::vector<KeyValues> ValuesInFile(const std::filesystem::path& file) {
    std::vector<KeyValues> tree;
    for (const auto& entry : regtool::ParseRegFile(ReadBytes(file))) {
        EXPECT_EQ(entry.key.root, RootKey::CurrentUser);
        if (entry.kind == regtool::RegEntry::Kind::CreateKey)
            tree.push_back({entry.key.path, {}});
        else if (entry.kind == regtool::RegEntry::Kind::SetValue && !tree.empty())
            tree.back().values.push_back({entry.name, entry.value});
        else
            ADD_FAILURE() << "unexpected entry on line " << entry.line;
    }
    return tree;
}

void ExpectSameTree(const std::vector<KeyValues>& actual, const std::vector<KeyValues>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        SCOPED_TRACE(expected[k].path);
        EXPECT_EQ(settings::FoldCase(actual[k].path), settings::FoldCase(expected[k].path));
        ASSERT_EQ(actual[k].values.size(), expected[k].values.size());
        for (std::size_t v = 0; v < actual[k].values.size(); ++v) {
            SCOPED_TRACE(expected[k].values[v].name);
            EXPECT_EQ(actual[k].values[v].name, expected[k].values[v].name);
            EXPECT_EQ(actual[k].values[v].value, expected[k].values[v].value);
        }
    }
}

// Query output as lines without their line ends (Wine's reg.exe ends them with CRLF). Left out:
// REG_QWORD lines, which Wine 8's query prints as "(null)", and the values of the "Unicode" key,
// which Wine prints in the console's code page rather than in UTF-8. Both are checked by value.
std::vector<std::string> ComparableLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    bool inUnicodeKey = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        bool keyLine = line.rfind("HKEY_", 0) == 0;
        if (keyLine)
            inUnicodeKey = line.size() >= 8 && line.compare(line.size() - 8, 8, "\\Unicode") == 0;
        else if (inUnicodeKey && !line.empty())
            continue;
        if (line.find("REG_QWORD") == std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

class WineReg : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto version = RunProcess({"wine", "--version"}, {}, std::chrono::seconds(60));
        if (version.exitCode != 0) {
            skipReason_ = "Wine is not installed (no working `wine` on PATH): install Debian's wine package to "
                          "compare orbitrove-reg with Wine's reg.exe";
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "orbitrove-wine-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        dir_ = pattern;
        // The first start creates the prefix, which takes a while.
        auto first = wine({"reg", "query", "HKCU\\Software"});
        prefixReady_ = first.exitCode == 0;
        prefixProblem_ = "wine reg query failed (exit " + std::to_string(first.exitCode) +
                         (first.timedOut ? ", timed out" : "") + "): " + first.out + first.err;
    }

    static void TearDownTestSuite() {
        if (dir_.empty())
            return;
        // Gone before its folder: a server left behind would serve the next prefix that gets the
        // folder's inode (Wine finds a prefix's server by device and inode), and fail it.
        RunProcess({"wineserver", "-k"}, environment(), std::chrono::seconds(60));
        RunProcess({"wineserver", "-w"}, environment(), std::chrono::seconds(60));
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        dir_.clear();
    }

    void SetUp() override {
        if (!skipReason_.empty())
            GTEST_SKIP() << skipReason_;
        ASSERT_TRUE(prefixReady_) << prefixProblem_;
    }

    static Environment environment() {
        return {{"WINEPREFIX", (dir_ / "prefix").string()},
                {"WINEDEBUG", "-all"},
                {"WINEDLLOVERRIDES", "mscoree,mshtml="},
                {"DISPLAY", ""}};
    }

    // reg.exe asks on the console without /f or /y and, at the end of its input, asks again for
    // ever: every command here passes /f or /y, and a time limit ends any run that hangs all the same.
    static ProcessResult wine(std::vector<std::string> args) {
        args.insert(args.begin(), "wine");
        return RunProcess(args, environment(), std::chrono::seconds(300));
    }

    static void expectWineOk(const std::vector<std::string>& args) {
        auto result = wine(args);
        EXPECT_EQ(result.exitCode, 0) << "wine " << args[0] << " " << args[1] << ": " << result.out << result.err;
        EXPECT_FALSE(result.timedOut);
    }

    std::filesystem::path file(const std::string& name) { return stores.dir() / name; }

    static void ExpectSameQuery(const ProcessResult& ours, const ProcessResult& theirs, std::size_t atLeast) {
        ASSERT_EQ(ours.exitCode, 0) << ours.err;
        ASSERT_EQ(theirs.exitCode, 0) << theirs.err;
        auto ourLines = ComparableLines(ours.out);
        auto theirLines = ComparableLines(theirs.out);
        EXPECT_GE(theirLines.size(), atLeast) << theirs.out;
        EXPECT_EQ(ourLines, theirLines);
    }

    RegToolStores stores;

    static inline std::filesystem::path dir_;
    static inline std::string skipReason_;
    static inline bool prefixReady_ = false;
    static inline std::string prefixProblem_;
};

TEST_F(WineReg, ItsExportImportsIntoOurStoreWithTheSameValuesAndQueryLines) {
    const std::string top = "Software\\Vantrell\\FromWine";
    const std::string key = "HKCU\\" + top;
    WriteBytes(file("fixture.reg"), [&] {
        auto bytes = regtool::EncodeRegFileText(FixtureText(top));
        return std::string(bytes.begin(), bytes.end());
    }());
    expectWineOk({"reg", "import", file("fixture.reg").string()});
    expectWineOk({"reg", "export", key, file("wine.reg").string(), "/y"});
    ExpectSameTree(ValuesInFile(file("wine.reg")), ExpectedTree(top));

    auto imported = stores.reg({"import", file("wine.reg").string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    for (const auto& expected : ExpectedTree(top)) {
        auto hive = settings::OpenHive(RootKey::CurrentUser, stores.locations());
        std::vector<NamedValue> values = hive->values(expected.path);
        ExpectSameTree({{expected.path, values}}, {expected});
    }
    ExpectSameQuery(stores.reg({"query", key, "/s"}), wine({"reg", "query", key, "/s"}), 18);
    ExpectSameQuery(stores.reg({"query", key}), wine({"reg", "query", key}), 15);
    auto ourValue = stores.reg({"query", key, "/v", "Multi"});
    auto theirValue = wine({"reg", "query", key, "/v", "Multi"});
    EXPECT_EQ(ComparableLines(ourValue.out), ComparableLines(theirValue.out));

    // Written back by us, the file is byte for byte the one Wine wrote.
    auto exported = stores.reg({"export", key, file("ours.reg").string(), "/y"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(ReadBytes(file("ours.reg")), ReadBytes(file("wine.reg")));
}

TEST_F(WineReg, OurExportImportsIntoWineWithTheSameValuesAndQueryLines) {
    const std::string top = "Software\\Vantrell\\FromUs";
    const std::string key = "HKCU\\" + top;
    WriteBytes(file("fixture.reg"), FixtureText(top));  // UTF-8 this time, which only we read
    auto imported = stores.reg({"import", file("fixture.reg").string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    auto exported = stores.reg({"export", key, file("ours.reg").string(), "/y"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;

    expectWineOk({"reg", "import", file("ours.reg").string()});
    expectWineOk({"reg", "export", key, file("wine.reg").string(), "/y"});
    ExpectSameTree(ValuesInFile(file("wine.reg")), ExpectedTree(top));
    ExpectSameQuery(stores.reg({"query", key, "/s"}), wine({"reg", "query", key, "/s"}), 18);
}

TEST_F(WineReg, MissingKeysFailAlikeAndValuesAddedByCommandMatch) {
    const std::string key = "HKCU\\Software\\Vantrell\\Added";
    // Wine keeps values sorted by name, we keep them in the order they were first set: sorted here.
    const std::vector<std::vector<std::string>> adds{
        {"add", key, "/ve", "/d", "def", "/f"},
        {"add", key, "/v", "Bin", "/t", "REG_BINARY", "/d", "abc", "/f"},
        {"add", key, "/v", "Dw", "/t", "REG_DWORD", "/d", "4294967295", "/f"},
        {"add", key, "/v", "Exp", "/t", "REG_EXPAND_SZ", "/d", "%PATH%;x", "/f"},
        {"add", key, "/v", "Hex", "/t", "REG_DWORD", "/d", "0x1F", "/f"},
        {"add", key, "/v", "Multi", "/t", "REG_MULTI_SZ", "/d", "one\\0two\\0", "/f"},
        {"add", key, "/v", "Sz", "/d", "with spaces", "/f"},
        {"add", key + "\\Child", "/v", "x", "/d", "1", "/f"},
    };
    for (const auto& args : adds) {
        auto ours = stores.reg(args);
        EXPECT_EQ(ours.exitCode, 0) << ours.err;
        expectWineOk(Reg(args));
    }
    ExpectSameQuery(stores.reg({"query", key, "/s"}), wine({"reg", "query", key, "/s"}), 13);

    for (const auto& args : std::vector<std::vector<std::string>>{{"query", key + "\\Nope"}, {"query", key, "/v", "nope"}}) {
        EXPECT_EQ(stores.reg(args).exitCode, 1);
        EXPECT_EQ(wine(Reg(args)).exitCode, 1);
    }
}

// Wine keeps "K" and the Kelvin sign apart and reads a second block of a key into the same key;
// a user.reg cut after its last value is extended on a line of its own. Our direct write must
// leave Wine seeing all of it, and the new value in its own key.
TEST_F(WineReg, UserRegWrittenDirectlyKeepsWhatWineKeeps) {
    const std::string top = "Software\\SkyMap Software\\Case";
    const std::string kelvin = "\xE2\x84\xAA";
    expectWineOk({"reg", "add", "HKCU\\" + top + "\\K", "/v", "a", "/d", "1", "/f"});
    expectWineOk({"reg", "add", "HKCU\\" + top + "\\" + kelvin, "/v", "b", "/d", "2", "/f"});
    expectWineOk({"reg", "add", "HKCU\\" + top + "\\k", "/v", "c", "/d", "3", "/f"});
    RunProcess({"wineserver", "-k"}, environment(), std::chrono::seconds(60));
    RunProcess({"wineserver", "-w"}, environment(), std::chrono::seconds(60));
    const std::filesystem::path userReg = dir_ / "prefix" / "user.reg";
    ASSERT_FALSE(settings::WineServerRunning(dir_ / "prefix"));
    {
        std::vector<std::uint8_t> text = ReadBytes(userReg);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        const std::string second = "\n\n[software\\\\skymap software\\\\case\\\\k] 1797406340\n\"d\"=\"4\"";
        text.insert(text.end(), second.begin(), second.end());
        WriteBytes(userReg, std::string(text.begin(), text.end()));
    }

    settings::StoreLocations locations = stores.locations();
    locations.winePrefix = dir_ / "prefix";
    auto hive = settings::OpenHive(RootKey::CurrentUser, locations);
    const std::string earthSat = "Software\\SkyMap Software\\SkyMap Pro v9\\EarthSat";
    hive->createKey(earthSat);
    hive->setValue(earthSat, "TLEFile", {ValueType::String, {'C', ':', '\\', 's', '.', 't', 'l', 'e', 0}});
    EXPECT_FALSE(hive->value(top + "\\K", "b"));
    EXPECT_TRUE(hive->value(top + "\\" + kelvin, "b"));

    struct Query {
        std::string key, name;
        bool found;
    };
    for (const Query& q : std::vector<Query>{
             {top + "\\K", "a", true},
             {top + "\\K", "c", true},
             {top + "\\K", "d", true},
             {top + "\\K", "b", false},
             {top + "\\" + kelvin, "b", true},
             {top + "\\" + kelvin, "a", false},
             {top + "\\K", "TLEFile", false},
             {earthSat, "TLEFile", true},
         }) {
        SCOPED_TRACE(q.key + " " + q.name);
        auto result = wine({"reg", "query", "HKCU\\" + q.key, "/v", q.name});
        EXPECT_EQ(result.exitCode, q.found ? 0 : 1) << result.out << result.err;
    }
}

}  // namespace wine_reg_test
}  // namespace orbitrove::testing
