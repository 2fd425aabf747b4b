#include "update/cli/ProcessEntry.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>

#include "text/windows/Utf16.h"

namespace orbitrove::update::cli {

namespace {

// The console behind standard error: its width, and terminal controls switched on where the
// console knows them (Windows 10 and later; older consoles refuse the mode and get plain
// redraws).
bool ReadConsole(TerminalTraits& terminal) {
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(handle, &mode))
        return false;
    terminal.controls = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
                        SetConsoleMode(handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(handle, &info) && info.srWindow.Right > info.srWindow.Left)
        terminal.width = static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
    return true;
}

// The windowless program (and any started without standard streams) writes into NUL: its
// lines still reach last-run.log through the run's transcript, which a failing stream would stop.
void GiveStreamsSomewhereToGo() {
    const auto missing = [](DWORD which) {
        const HANDLE handle = GetStdHandle(which);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE;
    };
    if (missing(STD_OUTPUT_HANDLE))
        _wfreopen(L"NUL", L"w", stdout);
    if (missing(STD_ERROR_HANDLE))
        _wfreopen(L"NUL", L"w", stderr);
}

}  // namespace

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
    // The scheduled task starts the windowless twin when it is installed beside this program,
    // so that no console window opens every few hours.
    std::wstring windowless = path.substr(0, path.find_last_of(L"\\/") + 1) + L"orbitrove-updatew.exe";
    if (GetFileAttributesW(windowless.c_str()) == INVALID_FILE_ATTRIBUTES)
        windowless = path;
    entry.executable = text::Utf8FromWide(windowless);
    GiveStreamsSomewhereToGo();
    entry.errorsToTerminal = ReadConsole(entry.terminal);
    // A console whose only process is this one was made for it: Explorer started it.
    DWORD processes[2];
    entry.aloneOnConsole = GetConsoleProcessList(processes, 2) == 1;
    SetConsoleOutputCP(CP_UTF8);
    return entry;
}

void WaitForKeyBeforeClosing(std::ostream& out) {
    out << "\nPress any key to close this window." << std::flush;
    // The console's own input, whatever standard input was redirected to.
    const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE)
        return;
    INPUT_RECORD record;
    DWORD read = 0;
    while (ReadConsoleInputW(input, &record, 1, &read) && read == 1)
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown)
            break;
    CloseHandle(input);
    out << '\n';
}

}  // namespace orbitrove::update::cli
