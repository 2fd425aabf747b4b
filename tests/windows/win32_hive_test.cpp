// The Windows registry where only it can be arranged: the UTF-16 bytes other programs read,
// values other programs wrote, text that is not UTF-8, the machine root. The contract every
// platform's store keeps is tests/settings/hive_test.cpp.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings/windows/Win32Hive.h"

namespace {

using namespace std::string_literals;
using orbitrove::settings::HiveError;
using orbitrove::settings::RootKey;
using orbitrove::settings::Value;
using orbitrove::settings::ValueType;
using orbitrove::settings::Win32Hive;

const std::string kBase = "Software\\Orbitrove Tests\\Win32Hive";
const std::wstring kWideBase = L"Software\\Orbitrove Tests\\Win32Hive";

Value Text(ValueType type, const std::string& utf8) {
    return Value{type, std::vector<std::uint8_t>(utf8.begin(), utf8.end())};
}

Value Bytes(ValueType type, std::vector<std::uint8_t> data) {
    return Value{type, std::move(data)};
}

// What another Windows program reads: the raw type and bytes, through the API directly.
std::vector<unsigned char> RawData(const std::wstring& key, const std::wstring& name, DWORD& type) {
    DWORD size = 4096;
    std::vector<unsigned char> data(size);
    const LONG code = RegGetValueW(HKEY_CURRENT_USER, (kWideBase + L"\\" + key).c_str(), name.c_str(),
                                   RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(), &size);
    EXPECT_EQ(code, ERROR_SUCCESS);
    data.resize(code == ERROR_SUCCESS ? size : 0);
    return data;
}

// Writes a value as another program might, bypassing the hive.
void SetRaw(const std::wstring& key, const std::wstring& name, DWORD type, const void* data, DWORD size) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (kWideBase + L"\\" + key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &handle, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(handle, name.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(handle);
}

class Win32HiveTest : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kWideBase.c_str()); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kWideBase.c_str()); }

    Win32Hive hive{RootKey::CurrentUser, Win32Hive::Access::ReadWrite, kBase};
};

// SkyMap Pro reads the strings as UTF-16 through the same API: the bytes there must be its text.
TEST_F(Win32HiveTest, StringsReachTheRegistryAsUtf16) {
    hive.createKey("Pro");
    hive.setValue("Pro", "Bahn 彗星", Text(ValueType::String, "Ä\\彗\0"s));
    DWORD type = 0;
    const std::vector<unsigned char> raw = RawData(L"Pro", L"Bahn \u5F57\u661F", type);
    const std::wstring expected = std::wstring(L"\u00C4\\\u5F57") + L'\0';
    EXPECT_EQ(type, DWORD(REG_SZ));
    ASSERT_EQ(raw.size(), expected.size() * sizeof(wchar_t));
    EXPECT_EQ(std::memcmp(raw.data(), expected.data(), raw.size()), 0);
}

// Values other programs wrote: the type is reported as it is, and a string without its NUL or
// with an odd last byte still reads as a terminated string.
TEST_F(Win32HiveTest, ValuesOfAnotherTypeOrShapeReadAsTheyAre) {
    const wchar_t unterminated[] = L"C:\\SkyMap";
    SetRaw(L"Other", L"Unterminated", REG_SZ, unterminated, DWORD(9 * sizeof(wchar_t)));
    SetRaw(L"Other", L"OddLength", REG_SZ, unterminated, DWORD(2 * sizeof(wchar_t) + 1));
    SetRaw(L"Other", L"TextAsBinary", REG_BINARY, "abc", 3);
    const DWORD number = 7;
    SetRaw(L"Other", L"Comet File", REG_DWORD, &number, sizeof number);

    EXPECT_EQ(hive.value("Other", "Unterminated"), Text(ValueType::String, "C:\\SkyMap\0"s));
    EXPECT_EQ(hive.value("Other", "OddLength"), Text(ValueType::String, "C:\0"s));
    EXPECT_EQ(hive.value("Other", "TextAsBinary"), Bytes(ValueType::Binary, {'a', 'b', 'c'}));
    EXPECT_EQ(hive.value("Other", "Comet File"), Bytes(ValueType::Dword, {7, 0, 0, 0}));
}

// The registry keeps names and strings as UTF-16: text that is not UTF-8 cannot be written.
TEST_F(Win32HiveTest, RefusesNamesAndTextThatAreNotUtf8) {
    EXPECT_THROW(hive.createKey("Bad\xff" "Name"), HiveError);
    hive.createKey("Key");
    EXPECT_THROW(hive.setValue("Key", "bad \xc3", Bytes(ValueType::Dword, {1, 0, 0, 0})), HiveError);
    EXPECT_THROW(hive.setValue("Key", "v", Text(ValueType::String, "cut \xe5\xbd")), HiveError);
    EXPECT_TRUE(hive.values("Key").empty());
}

// The machine root is read for SkyMap Pro's App Paths entry and never written.
TEST(Win32HiveMachine, ReadsTheMachineRoot) {
    Win32Hive machine(RootKey::LocalMachine, Win32Hive::Access::ReadOnly);
    EXPECT_TRUE(machine.keyExists("Software\\Microsoft\\Windows\\CurrentVersion"));
    EXPECT_EQ(machine.storedPath("SOFTWARE\\MICROSOFT"), "Software\\Microsoft");
    EXPECT_THROW(machine.createKey("Software\\Orbitrove Tests"), HiveError);
}

}  // namespace
