// Stands in for orbitrove-update.exe in the installer's check until the real program builds for
// Windows: appends its arguments, space-separated, as one line to
// %LOCALAPPDATA%\Orbitrove\standin.log and exits 0, so the check can see how the installer called it.
// ORBITROVE_STANDIN_EXIT=N makes it exit N instead, as a program that failed.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring LogPath() {
    wchar_t base[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::wstring folder = std::wstring(base) + L"\\Orbitrove";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\standin.log";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += L' ';
        line += argv[i];
    }
    line += L'\n';
    std::string utf8(static_cast<size_t>(line.size()) * 4, '\0');
    const int size = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), utf8.data(),
                                         static_cast<int>(utf8.size()), nullptr, nullptr);
    const std::wstring path = LogPath();
    FILE* log = path.empty() ? nullptr : _wfopen(path.c_str(), L"ab");
    if (log == nullptr || size <= 0 || std::fwrite(utf8.data(), 1, size, log) != static_cast<size_t>(size) ||
        std::fclose(log) != 0) {
        std::fputs("orbitrove_standin: cannot write its log\n", stderr);
        return 2;
    }
    wchar_t code[16];
    const DWORD length = GetEnvironmentVariableW(L"ORBITROVE_STANDIN_EXIT", code, 16);
    return length > 0 && length < 16 ? _wtoi(code) : 0;
}
