#include "update/cli/ProcessEntry.h"

#include <windows.h>

#include <shellapi.h>

#include "text/windows/Utf16.h"

namespace orbitrove::update::cli {

// argv holds the arguments in the ANSI code page, which loses what it cannot spell: the
// command line is read again as UTF-16. The console shows UTF-8 once told so.
ProcessEntry ReadProcessEntry(int, char**) {
    ProcessEntry entry;
    int count = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            entry.arguments.push_back(text::Utf8FromWide(wide[i]));
        LocalFree(wide);
    }
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    entry.executable = text::Utf8FromWide(path);
    DWORD mode = 0;
    entry.errorsToTerminal = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
    SetConsoleOutputCP(CP_UTF8);
    return entry;
}

}  // namespace orbitrove::update::cli
