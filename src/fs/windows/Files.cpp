#include "fs/Files.h"

#include <windows.h>
// windows.h names its own ReplaceFile (a macro for ReplaceFileW); ours is a different call.
#undef ReplaceFile

#include "text/windows/SystemMessage.h"
#include "text/windows/Utf16.h"

namespace orbitrove::fs {

namespace {

constexpr int kInUseAttempts = 5;
constexpr DWORD kInUsePauseMs = 200;

// A text that is no UTF-8 names no file: empty, which every call below refuses.
std::wstring WideOrEmpty(const std::string& path) noexcept {
    return text::WideFromUtf8(path).value_or(std::wstring());
}

DWORD AttributesOf(const std::string& path) noexcept {
    const std::wstring wide = WideOrEmpty(path);
    return wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
}

// Another program holding the file open without letting it be replaced: SkyMap Pro reading
// its catalogue. Windows reports it either way.
bool HeldOpen(DWORD error, const std::wstring& target) {
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
        return true;
    const DWORD attributes = GetFileAttributesW(target.c_str());
    return error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

}  // namespace

bool IsExistingDirectory(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::uint64_t> RegularFileSize(const std::string& path) {
    const std::wstring wide = WideOrEmpty(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (wide.empty() || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::nullopt;
    return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void ReplaceFile(const std::string& from, const std::string& to) {
    const std::wstring source = WideOrEmpty(from), target = WideOrEmpty(to);
    if (source.empty() || target.empty())
        throw FileError("Cannot rename " + from + " to " + to + ": the path is not UTF-8");
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < kInUseAttempts; ++attempt) {
        if (attempt > 0)
            Sleep(kInUsePauseMs);  // a reader usually lets go within moments
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return;
        error = GetLastError();
        if (!HeldOpen(error, target))
            break;
    }
    if (HeldOpen(error, target))
        throw FileError("Cannot replace " + to + ": the catalogue is in use (is SkyMap Pro running?)");
    throw FileError("Cannot rename " + from + " to " + to + ": " + text::SystemMessage(error));
}

bool RemoveFile(const std::string& path) noexcept {
    const std::wstring wide = WideOrEmpty(path);
    return !wide.empty() && DeleteFileW(wide.c_str());
}

bool RemoveIfRegularFile(const std::string& path) noexcept {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 && RemoveFile(path);
}

}  // namespace orbitrove::fs
