/*
 * Converts registry text between UTF-8 and UTF-16, strictly on the way in and leniently on the way
 * out, and sees that string data ends in a NUL in both directions.
 */
#include "settings/windows/WideText.h"

#include <windows.h>

#include <cstring>
#include <utility>

#include "settings/Hive.h"

namespace orbitrove::settings {

std::wstring Widen(const std::string& text) {
    if (auto wide = text::WideFromUtf8(text))
        return std::move(*wide);
    throw HiveError("registry: not UTF-8 text: " + text);
}

std::vector<unsigned char> RegistryStringBytes(const std::vector<unsigned char>& utf8) {
    std::wstring wide = Widen(std::string(utf8.begin(), utf8.end()));
    // Only a missing NUL is added: "ab" with or without one becomes 6 bytes, and empty data
    // becomes the 2 bytes of a lone NUL.
    if (wide.empty() || wide.back() != L'\0')
        wide.push_back(L'\0');
    std::vector<unsigned char> bytes(wide.size() * sizeof(wchar_t));
    std::memcpy(bytes.data(), wide.data(), bytes.size());
    return bytes;
}

std::vector<unsigned char> HiveStringBytes(const std::vector<unsigned char>& utf16) {
    // An odd last byte is no character; a value written with a wrong length can carry one.
    std::wstring wide(utf16.size() / sizeof(wchar_t), L'\0');
    // The count comes from wide, not utf16: 5 bytes read give 2 characters, so 4 are copied.
    std::memcpy(wide.data(), utf16.data(), wide.size() * sizeof(wchar_t));
    std::string narrow = text::Utf8FromWide(wide);
    if (narrow.empty() || narrow.back() != '\0')
        narrow.push_back('\0');
    return {narrow.begin(), narrow.end()};
}

}  // namespace orbitrove::settings
