// Wine's registry file text: every value form Wine writes reads back as our typed values, a
// change rewrites only its own key, and what we write reads back the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/WineRegistryText.h"

namespace orbitrove::settings {
namespace {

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

}  // namespace
}  // namespace orbitrove::settings
