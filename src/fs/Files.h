#pragma once
// The file operations of the core: the directory test, the atomic replace, removing, copying.
// Files are written through StagingFile. One implementation per platform: posix/Files.cpp,
// windows/Files.cpp.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace orbitrove::fs {

// A local file failure; never a network failure. Its text is shown to the user.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True when the file system reports the path and it is a directory; an empty path fails.
bool IsExistingDirectory(const std::string& path);

// The size of the regular file at path (a link followed); nothing for anything else or nothing.
std::optional<std::uint64_t> RegularFileSize(const std::string& path);

// Renames from over to in one step; the old target stays when it fails. Throws FileError. A
// target another program holds open (Windows refuses to replace it) is tried again a few
// times, then refused as in use.
void ReplaceFile(const std::string& from, const std::string& to);

// Removes a file; false when it was not there or could not be removed.
bool RemoveFile(const std::string& path) noexcept;

// Removes path only when it is a regular file itself: a link or a folder planted under a
// scratch file's name is not ours to delete. False when nothing was removed.
bool RemoveIfRegularFile(const std::string& path) noexcept;

// Copies through a staging file beside the destination (FileCopy.cpp), so a copy cut short
// leaves the destination as it was; false on failure (callers do not report it).
bool CopyFileReplacing(const std::string& from, const std::string& to) noexcept;

}  // namespace orbitrove::fs
