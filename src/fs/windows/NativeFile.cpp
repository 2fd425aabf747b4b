/*
 * Creates, writes, reads back and lists files through Win32 handles, which NativeFile keeps as
 * integers in handle_. CreateNew and OpenRegular hand out a writer, write advances it, openReader
 * adds a separate reading handle, and flushAndClose or close ends it. Both closing calls set
 * handle_ to kClosed before the handle goes, so a later write throws and a second close does
 * nothing.
 */
#include "fs/NativeFile.h"

#include <windows.h>

#include <utility>

#include "fs/Files.h"
#include "fs/Paths.h"
#include "text/windows/SystemMessage.h"
#include "text/windows/Utf16.h"

namespace orbitrove::fs {

namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Throws on text that is not UTF-8, so the noexcept OpenRegular converts its path itself.
std::wstring WidePath(const std::string& path) {
    if (auto wide = text::WideFromUtf8(path))
        return std::move(*wide);
    throw FileError("Cannot use the path " + path + ": it is not UTF-8");
}

[[noreturn]] void WriteFailed(const std::string& path, DWORD error) {
    throw FileError("Write error on file " + path + ": " + text::SystemMessage(error));
}

// A name that is a link or a folder is never written through: FILE_FLAG_OPEN_REPARSE_POINT
// opens a link itself, and the checks refuse it.
bool IsPlainDiskFile(HANDLE handle) {
    // The disk test leaves out pipes and consoles, which a path can name too.
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
           (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

std::time_t TimeOf(const FILETIME& time) {
    // FILETIME counts 100-nanosecond ticks from 1601, time_t seconds from 1970. So
    // 116444736010000000 ticks are 11644473601 seconds, and taking off kEpochSeconds leaves 1.
    const ULONGLONG ticks = (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    constexpr ULONGLONG kTicksPerSecond = 10000000ULL, kEpochSeconds = 11644473600ULL;
    return static_cast<std::time_t>(ticks / kTicksPerSecond - kEpochSeconds);
}

}  // namespace

// A name already taken gives no value instead of an exception, so the caller can tell it from a
// real failure and try another.
std::optional<NativeFile> NativeFile::CreateNew(const std::string& path, unsigned) {
    // CREATE_NEW fails on any name that exists, a link included, so nothing is opened through one.
    const HANDLE handle = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE)
        return NativeFile(reinterpret_cast<std::intptr_t>(handle), path);
    // Read at once, because a later system call could replace it.
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
        return std::nullopt;
    throw FileError("Cannot create a temporary file in " + FolderOf(path) + ": " + text::SystemMessage(error));
}

// OPEN_ALWAYS opens an existing file with its content still in place, or creates an empty one. The
// new handle stands at offset 0, so SetEndOfFile cuts the whole content. A failure gives a default
// NativeFile.
NativeFile NativeFile::OpenRegular(const std::string& path) noexcept {
    const std::optional<std::wstring> wide = text::WideFromUtf8(path);
    if (!wide)
        return {};
    const HANDLE handle = CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    // Emptied only once it is known to be a plain file.
    if (!IsPlainDiskFile(handle) || !SetEndOfFile(handle)) {
        CloseHandle(handle);
        return {};
    }
    return NativeFile(reinterpret_cast<std::intptr_t>(handle), path);
}

void NativeFile::write(const char* data, std::size_t size) {
    if (!isOpen())
        throw FileError("Write error on file " + path_ + ": already closed");
    while (size > 0) {
        // WriteFile takes a 32-bit count, and a plain cast would turn 4 GiB into 0. With this
        // limit 2.5 GiB goes out as 1, 1 and 0.5 GiB.
        const DWORD piece = size > (1u << 30) ? (1u << 30) : DWORD(size);
        DWORD done = 0;
        if (!WriteFile(Handle(handle_), data, piece, &done, nullptr))
            WriteFailed(path_, GetLastError());
        // Success without progress would repeat this loop for ever, so it is reported as a full
        // disk.
        if (done == 0)
            WriteFailed(path_, ERROR_DISK_FULL);
        data += done;
        size -= done;
        written_ += done;
    }
}

// The reader has its own position, starting at 0, so reading does not move the place where the
// writer goes on.
NativeFile NativeFile::openReader() const {
    if (!isOpen())
        throw FileError("Cannot read back file " + path_ + ": it is not open");
    // A new handle on the same file, not a new lookup of its name, so nobody can swap it. Its
    // sharing lets the writer go on, and the file be renamed or removed once the writer is done.
    const HANDLE handle =
        ReOpenFile(Handle(handle_), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (handle == INVALID_HANDLE_VALUE)
        throw FileError("Cannot read back file " + path_ + ": " + text::SystemMessage(GetLastError()));
    return NativeFile(reinterpret_cast<std::intptr_t>(handle), path_);
}

// May return less than asked, at most 1 GiB in one call; 0 for a non-zero size means the end of
// the file.
std::size_t NativeFile::read(char* buffer, std::size_t size) {
    DWORD done = 0;
    const DWORD piece = size > (1u << 30) ? (1u << 30) : DWORD(size);
    if (!ReadFile(Handle(handle_), buffer, piece, &done, nullptr))
        throw FileError("Read error on file " + path_ + ": " + text::SystemMessage(GetLastError()));
    return done;
}

void NativeFile::setMode(unsigned) {}

// The flush comes before the close because closing alone may leave data in the system's cache. The
// handle is given up first, so the object counts as closed even when this throws.
void NativeFile::flushAndClose() {
    if (!isOpen())
        return;
    const HANDLE handle = Handle(std::exchange(handle_, kClosed));
    if (!FlushFileBuffers(handle)) {
        // Kept before CloseHandle, which may set an error of its own.
        const DWORD error = GetLastError();
        CloseHandle(handle);
        WriteFailed(path_, error);
    }
    if (!CloseHandle(handle))
        WriteFailed(path_, GetLastError());
}

void NativeFile::close() noexcept {
    if (isOpen())
        CloseHandle(Handle(std::exchange(handle_, kClosed)));
}

// MOVEFILE_WRITE_THROUGH has made the rename durable already.
void FlushFolderOf(const std::string&) noexcept {}

std::vector<FolderEntry> ListFolder(const std::string& directory) {
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW found{};
    const std::optional<std::wstring> pattern = text::WideFromUtf8(JoinPath(directory, "*"));
    // A path that is not UTF-8 and a folder that cannot be searched both give an empty list.
    const HANDLE search = pattern ? FindFirstFileW(pattern->c_str(), &found) : INVALID_HANDLE_VALUE;
    if (search == INVALID_HANDLE_VALUE)
        return entries;
    // FindFirstFileW has already filled found, so the first entry is taken before asking for the
    // next. The entries "." and ".." are listed too, as not regular.
    do {
        FolderEntry entry{text::Utf8FromWide(found.cFileName)};
        entry.regularFile = (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
        entry.modified = TimeOf(found.ftLastWriteTime);
        entries.push_back(std::move(entry));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}

}  // namespace orbitrove::fs
