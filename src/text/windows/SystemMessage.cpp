/*
 * Asks Windows for the text of an error code, trims its ending and converts it to UTF-8, or
 * formats the number when nothing is left.
 */
#include "text/windows/SystemMessage.h"

#include <windows.h>

#include <cstdio>

#include "text/windows/Utf16.h"

namespace orbitrove::text {

std::string SystemMessage(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        DWORD(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length ? std::wstring(text, length) : std::wstring();
    // The system allocated this buffer, so it goes back through LocalFree, after the copy; a
    // failed call leaves it null, which LocalFree accepts.
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.' ||
                                message.back() == L' '))
        message.pop_back();
    if (!message.empty())
        return Utf8FromWide(message);
    char fallback[32];
    std::snprintf(fallback, sizeof fallback, "error 0x%08lx", code);
    return fallback;
}

}  // namespace orbitrove::text
