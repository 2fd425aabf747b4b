// Wine's registry file text: every value form Wine writes reads back as our typed values, a
// change rewrites only its own key, and what we write reads back the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/posix/WineRegistryText.h"

namespace orbitrove::settings {
namespace wine_registry_text_test {

using namespace std::string_literals;

Value Text(ValueType type, const std::string& utf8WithNul) { return {type, {utf8WithNul.begin(), utf8WithNul.end()}}; }

// As Wine 8 writes user.reg, with one key of every value form.
const std::string kFile =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Control Panel\\\\Desktop] 1797406306\n"
    "#time=1dd8d2f81340400\n"
    "\"Wallpaper\"=\"\"\n"
    "\n"
    "[Software\\\\SkyMap Software\\\\SkyMap Pro v9\\\\Forms] 1797406331\n"
    "#time=1dd8d2f9097099c\n"
    "@=\"default\"\n"
    "\"Bin\"=hex:00,ff,10\n"
    "\"Dw\"=dword:00ff0010\n"
    "\"Exp\"=str(2):\"%TEMP%\\\\x\"\n"
    "\"Long\"=hex:00,07,0e,15,1c,23,2a,31,38,3f,46,4d,54,5b,62,69,70,77,7e,85,8c,93,9a,\\\n"
    "  a1,a8\n"
    "\"Multi\"=str(7):\"a\\0bc\\0\"\n"
    "\"Qw\"=hex(b):89,67,45,23,01,00,00,80\n"
    "\"Quote \\\"me\\\"\"=\"say \\\"hi\\\" in c:\\\\dir\\\\\"\n"
    "\"Unicode\"=\"Gr\\xfc\\x00dfe \\x65e5\\x672c\\t\\001\"\n"
    "\n"
    "[Software\\\\Wine\\\\Other] 1797406331\n"
    "#time=1dd8d2f9097099c\n"
    "\"X\"=\"y\"\n";

const std::string kForms = "Software\\SkyMap Software\\SkyMap Pro v9\\Forms";

TEST(WineRegistryText, ReadsEveryValueFormWineWrites) {
    auto text = WineRegistryText::ParseNative(kFile);
    std::vector<std::uint8_t> counting;
    for (int i = 0; i < 25; ++i)
        counting.push_back(static_cast<std::uint8_t>(i * 7));
    const std::vector<NamedValue> expected{
        {"", Text(ValueType::String, "default\0"s)},
        {"Bin", {ValueType::Binary, {0x00, 0xff, 0x10}}},
        {"Dw", {ValueType::Dword, {0x10, 0x00, 0xff, 0x00}}},
        {"Exp", Text(ValueType::ExpandString, "%TEMP%\\x\0"s)},
        {"Long", {ValueType::Binary, counting}},
        {"Multi", Text(ValueType::MultiString, "a\0bc\0\0"s)},
        {"Qw", {ValueType::Qword, {0x89, 0x67, 0x45, 0x23, 0x01, 0x00, 0x00, 0x80}}},
        {"Quote \"me\"", Text(ValueType::String, "say \"hi\" in c:\\dir\\\0"s)},
        {"Unicode", Text(ValueType::String, "Grüße 日本\t\x01\0"s)},
    };
    auto values = text.values(kForms);
    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(values[i].name, expected[i].name);
        EXPECT_EQ(values[i].value, expected[i].value);
    }
}

TEST(WineRegistryText, KeysAndNamesCompareWithoutCaseAndParentsExist) {
    auto text = WineRegistryText::ParseNative(kFile);
    EXPECT_TRUE(text.keyExists("software\\skymap software"));
    EXPECT_TRUE(text.keyExists("SOFTWARE\\SKYMAP SOFTWARE\\SKYMAP PRO V9\\FORMS"));
    EXPECT_FALSE(text.keyExists("Software\\SkyMap"));
    EXPECT_EQ(text.value(kForms, "dW"), text.value(kForms, "Dw"));
    EXPECT_EQ(text.storedPath("software\\skymap software\\skymap pro v9"), "Software\\SkyMap Software\\SkyMap Pro v9");
    EXPECT_EQ(text.subkeys("SOFTWARE"), (std::vector<std::string>{"SkyMap Software", "Wine"}));
}

TEST(WineRegistryText, AChangeRewritesOnlyItsKeyAndReadsBack) {
    auto text = WineRegistryText::ParseNative(kFile);
    const std::vector<NamedValue> written{
        {"Catalog", Text(ValueType::String, "C:\\Program Files\\SkyMap Pro 9\\Data\\MPCORB.DAT\0"s)},
        {"Odd \"name\" [x]", Text(ValueType::String, "é\\\"\n\x02\0"s)},
        {"Multi", Text(ValueType::MultiString, "ü\0\0"s)},
        {"Exp", Text(ValueType::ExpandString, "%A%\0"s)},
        {"Big", {ValueType::Binary, std::vector<std::uint8_t>(100, 0xab)}},
        {"Dw", {ValueType::Dword, {1, 2, 3, 4}}},
        {"NoNul", Text(ValueType::String, "abc"s)},
    };
    const std::string newKey = "Software\\SkyMap Software\\SkyMap Pro v9\\New [key]";
    text.createKey(newKey);
    for (const auto& named : written)
        text.setValue(newKey, named.name, named.value);
    text.setValue(kForms, "Dw", {ValueType::Dword, {0, 0, 0, 0}});
    text.deleteValue(kForms, "Bin");

    const std::string rendered = text.renderNative();
    // Untouched keys are copied as they were read.
    EXPECT_NE(rendered.find("[Control Panel\\\\Desktop] 1797406306\n#time=1dd8d2f81340400\n\"Wallpaper\"=\"\"\n"),
              std::string::npos);
    EXPECT_NE(rendered.find("\"Catalog\"=\"C:\\\\Program Files\\\\SkyMap Pro 9\\\\Data\\\\MPCORB.DAT\"\n"),
              std::string::npos);
    // A changed key keeps its place and gets the time of the change.
    const auto forms = rendered.find("[Software\\\\SkyMap Software\\\\SkyMap Pro v9\\\\Forms] ");
    ASSERT_NE(forms, std::string::npos);
    EXPECT_LT(forms, rendered.find("[Software\\\\Wine"));
    EXPECT_EQ(rendered.find("1dd8d2f9097099c\n@="), std::string::npos);

    auto reread = WineRegistryText::ParseNative(rendered);
    for (const auto& named : written) {
        SCOPED_TRACE(named.name);
        EXPECT_EQ(reread.value(newKey, named.name), named.value);
    }
    EXPECT_EQ(reread.value(kForms, "Dw"), (Value{ValueType::Dword, {0, 0, 0, 0}}));
    EXPECT_FALSE(reread.value(kForms, "Bin"));
    EXPECT_EQ(reread.values(kForms).size(), 8u);
    EXPECT_EQ(reread.value("Software\\Wine\\Other", "X"), text.value("Software\\Wine\\Other", "X"));

    EXPECT_THROW(reread.setValue("Software\\Missing", "x", written[0].value), HiveError);
    EXPECT_TRUE(reread.deleteKey("software\\skymap software"));
    EXPECT_FALSE(WineRegistryText::ParseNative(reread.renderNative()).keyExists("Software\\SkyMap Software"));
}

TEST(WineRegistryText, ReadsWhatWineRegExportWrites) {
    const std::string exported =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\SkyMap Software\\SkyMap Pro v9\\Comet]\r\n"
        "\"Catalog\"=\"Z:\\\\home\\\\me\\\\comet.cat\"\r\n"
        "\"Exp\"=hex(2):25,00,41,00,25,00,00,00\r\n\r\n";
    auto text = WineRegistryText::ParseExport(exported, "HKEY_CURRENT_USER\\");
    const std::string key = "Software\\SkyMap Software\\SkyMap Pro v9\\Comet";
    EXPECT_EQ(text.value(key, "catalog"), Text(ValueType::String, "Z:\\home\\me\\comet.cat\0"s));
    EXPECT_EQ(text.value(key, "Exp"), Text(ValueType::ExpandString, "%A%\0"s));
    EXPECT_TRUE(text.keyExists("Software\\SkyMap Software"));
}

TEST(WineRegistryText, RefusesWhatIsNotARegistryFile) {
    EXPECT_THROW(WineRegistryText::ParseNative("REGEDIT4\n"), HiveError);
    EXPECT_THROW(WineRegistryText::ParseNative("WINE REGISTRY Version 2\n\n[A] 1\n\"x\"=\"unterminated\n")
                     .value("A", "x"),
                 HiveError);
}

// Two blocks for one key (Wine reads both into the key): every value survives a change of
// another key and of the key itself, the later block winning for a name both hold.
// A damaged later block whose key line ends in a backslash: the merged key is written with only
// Wine's time after its name, so its first value does not join that line when read again.
TEST(WineRegistryText, MergedKeyLineKeepsOnlyItsTime) {
    const std::string file =
        "WINE REGISTRY Version 2\n\n"
        "[Software\\\\Case\\\\K] 17\n"
        "\"b\"=dword:00000002\n\n"
        "[software\\\\case\\\\k] 179740x\"=hex:00,\\\n"
        "  03\n";
    auto text = WineRegistryText::ParseNative(file);
    ASSERT_EQ(text.values("Software\\Case\\K").size(), 1u);
    auto again = WineRegistryText::ParseNative(text.renderNative());
    ASSERT_EQ(again.values("Software\\Case\\K").size(), 1u) << text.renderNative();
    EXPECT_EQ(again.values("Software\\Case\\K")[0].name, "b");
}

TEST(WineRegistryText, MergesTwoBlocksOfOneKeyAsWineDoes) {
    const std::string file =
        "WINE REGISTRY Version 2\n\n"
        "[Software\\\\SkyMap Software\\\\SkyMap Pro v9\\\\EarthSat] 1797406331\n"
        "#time=1dd8d2f9097099c\n"
        "\"First\"=\"1\"\n"
        "\"Both\"=\"old\"\n\n"
        "[Software\\\\Wine] 1797406331\n\n"
        "[software\\\\skymap software\\\\skymap pro v9\\\\earthsat] 1797406340\n"
        "#time=1dd8d2f9097099d\n"
        "\"Both\"=\"new\"\n"
        "\"Second\"=\"2\"\n";
    const std::string key = "Software\\SkyMap Software\\SkyMap Pro v9\\EarthSat";
    auto expectAll = [&](const WineRegistryText& text) {
        EXPECT_EQ(text.value(key, "First"), Text(ValueType::String, "1\0"s));
        EXPECT_EQ(text.value(key, "Both"), Text(ValueType::String, "new\0"s));
        EXPECT_EQ(text.value(key, "Second"), Text(ValueType::String, "2\0"s));
    };
    auto text = WineRegistryText::ParseNative(file);
    expectAll(text);

    text.setValue("Software\\Wine", "x", Text(ValueType::String, "y\0"s));
    auto afterOther = WineRegistryText::ParseNative(text.renderNative());
    expectAll(afterOther);

    afterOther.setValue(key, "TLEFile", Text(ValueType::String, "C:\\sat.tle\0"s));
    const std::string rendered = afterOther.renderNative();
    auto afterOwn = WineRegistryText::ParseNative(rendered);
    expectAll(afterOwn);
    EXPECT_EQ(afterOwn.value(key, "TLEFile"), Text(ValueType::String, "C:\\sat.tle\0"s));
    EXPECT_EQ(afterOwn.values(key).size(), 4u);
    EXPECT_EQ(afterOwn.subkeys("Software\\SkyMap Software\\SkyMap Pro v9"), std::vector<std::string>{"EarthSat"});
}

// Wine compares names one UTF-16 unit at a time, in one case by its own table (checked against
// wine reg add): the Kelvin sign is not K, the long s is not s.
TEST(WineRegistryText, ComparesNamesAsWineDoes) {
    struct Case {
        const char* stored;
        const char* asked;
        bool same;
    };
    const Case cases[] = {
        {"K", "k", true},
        {"K", "\u212a", false},          // Kelvin sign
        {"k", "\u212a", false},
        {"\u00e9t\u00e9", "\u00c9T\u00c9", true},
        {"\u00ff", "\u0178", true},      // ÿ, Ÿ
        {"s", "\u017f", false},          // long s
        {"\u01c4", "\u01c5", false},     // Ǆ, title-case ǅ
        {"\u01c4", "\u01c6", true},      // Ǆ, ǆ
        {"i", "\u0131", false},          // dotless i
        {"\u039c", "\u00b5", false},     // capital mu, micro sign
        {"\u03a3", "\u03c2", false},     // capital sigma, final sigma
        {"\U0001F600", "\U0001F600", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.asked);
        auto text = WineRegistryText::ParseNative("WINE REGISTRY Version 2\n");
        const std::string stored = "Software\\"s + c.stored;
        text.createKey(stored);
        text.setValue(stored, c.stored, Text(ValueType::String, "v\0"s));
        auto reread = WineRegistryText::ParseNative(text.renderNative());
        const std::string asked = "Software\\"s + c.asked;
        EXPECT_EQ(reread.keyExists(asked), c.same);
        EXPECT_EQ(reread.value(stored, c.asked).has_value(), c.same);
        // The other spelling makes a key of its own only when the two differ.
        reread.createKey(asked);
        EXPECT_EQ(reread.subkeys("Software").size(), c.same ? 1u : 2u);
    }
}

// A file whose last line has no newline: a key added after it starts on a line of its own, so
// its value lands in it and not in the last key of the file.
TEST(WineRegistryText, AddsAfterAFileWithoutFinalNewline) {
    const std::string earthSat = "Software\\SkyMap Software\\SkyMap Pro v9\\EarthSat";
    for (const std::string& file : {"WINE REGISTRY Version 2"s,
                                    "WINE REGISTRY Version 2\n\n[Software\\\\Wine] 1797406331\n\"X\"=\"y\""s}) {
        SCOPED_TRACE(file);
        auto text = WineRegistryText::ParseNative(file);
        text.createKey(earthSat);
        text.setValue(earthSat, "TLEFile", Text(ValueType::String, "C:\\sat.tle\0"s));
        auto reread = WineRegistryText::ParseNative(text.renderNative());
        EXPECT_EQ(reread.value(earthSat, "TLEFile"), Text(ValueType::String, "C:\\sat.tle\0"s));
        EXPECT_FALSE(reread.value("Software\\Wine", "TLEFile"));
        EXPECT_EQ(reread.value("Software\\Wine", "X"), text.value("Software\\Wine", "X"));
    }
}

// A value Wine could not have written: the error names the file, the line and the fault.
TEST(WineRegistryText, NamesTheLineAndFaultOfABadValue) {
    struct Case {
        const char* line;
        const char* fault;
    };
    const Case cases[] = {
        {"\"Bin\"=hex:00,zz,10", "bad hex byte 'zz'"},
        {"\"Bin\"=hex(zz):00,01", "bad value type 'zz'"},
        {"\"Exp\"=str(q):\"x\"", "bad value type 'q'"},
        {"\"Dw\"=dword:0x10", "bad dword '0x10'"},
        {"\"Dw\"=dword:", "bad dword ''"},
        {"\"Long\"=hex:00,01,\\\n  0g", "bad hex byte '0g'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string file = "WINE REGISTRY Version 2\n\n[A] 1\n#time=1\n\"Good\"=\"x\"\n"s + c.line + "\n";
        auto text = WineRegistryText::ParseNative(file, "user.reg");
        try {
            text.value("A", "Good");
            ADD_FAILURE() << "no error";
        } catch (const HiveError& error) {
            EXPECT_EQ(std::string(error.what()), "user.reg line 6: "s + c.fault);
        }
    }
}

}  // namespace wine_registry_text_test
}  // namespace orbitrove::settings
