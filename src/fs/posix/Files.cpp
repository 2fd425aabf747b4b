/*
 * Asks about, renames and removes files by path. Queries and removals report failure as false or
 * no value, while ReplaceFile throws FileError with the system's reason.
 */
#include "fs/Files.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitrove::fs {

namespace stdfs = std::filesystem;

bool IsExistingDirectory(const std::string& path) {
    if (path.empty())
        return false;
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::uint64_t> RegularFileSize(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

void ReplaceFile(const std::string& from, const std::string& to) {
    std::error_code error;
    stdfs::rename(from, to, error);
    if (error)
        throw FileError("Cannot rename " + from + " to " + to + ": " + error.message());
}

bool RemoveFile(const std::string& path) noexcept {
    std::error_code error;
    // A missing name gives false without an error, and an empty directory is removed as well as a
    // file.
    return stdfs::remove(path, error);
}

bool RemoveIfRegularFile(const std::string& path) noexcept {
    // lstat looks at the name itself, so a symbolic link stays even when it leads to a regular
    // file.
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(path.c_str()) == 0;
}

}  // namespace orbitrove::fs
