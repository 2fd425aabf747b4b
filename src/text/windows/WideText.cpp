/*
 * Measures, allocates, then converts between UTF-8 and UTF-16, reporting malformed UTF-8 by
 * exception.
 */
#include "text/windows/WideText.h"

#include <windows.h>

namespace orbitrove::text {

std::wstring Widen(const std::string& text) {
    // A zero length makes the API return 0, which the check below would turn into NotUtf8 for a
    // merely empty name.
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    // MB_ERR_INVALID_CHARS makes the measuring call fail on malformed input, so the filling call
    // only sees valid text.
    if (length <= 0)
        throw NotUtf8("not UTF-8 text: " + text);
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& text) {
    if (text.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(std::size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), length, nullptr, nullptr);
    return narrow;
}

}  // namespace orbitrove::text
