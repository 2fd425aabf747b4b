/*
 * Turns a Windows error code into text fit to stand inside a longer message.
 */
#include "fs/windows/WindowsError.h"

#include <windows.h>

#include "text/windows/WideText.h"

namespace orbitrove::fs {

std::string WindowsErrorText(unsigned long code) {
    // The system allocates this buffer, so it is copied and then released with LocalFree.
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring();
    if (buffer)
        LocalFree(buffer);
    // "Access is denied.\r\n" becomes "Access is denied"; if nothing remains, code 5 gives "error
    // 5".
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    return text.empty() ? "error " + std::to_string(code) : text::Narrow(text);
}

}  // namespace orbitrove::fs
