#include "fs/NativeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "fs/Files.h"
#include "fs/Paths.h"

namespace orbitrove::fs {

namespace {

[[noreturn]] void WriteFailed(const std::string& path, int error) {
    throw FileError("Write error on file " + path + ": " + std::strerror(error));
}

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

std::optional<NativeFile> NativeFile::CreateNew(const std::string& path, unsigned mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0)
        return NativeFile(fd, path);
    if (errno == EEXIST)
        return std::nullopt;
    throw FileError("Cannot create a temporary file in " + FolderOf(path) + ": " + std::strerror(errno));
}

NativeFile NativeFile::OpenRegular(const std::string& path) noexcept {
    // O_NONBLOCK keeps a FIFO's open from waiting for a reader; the type test then refuses it.
    // Emptying comes only after the test, so nothing but a regular file is ever truncated.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return {};
    struct stat info {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return {};
    }
    return NativeFile(fd, path);
}

void NativeFile::write(const char* data, std::size_t size) {
    if (!isOpen())
        throw FileError("Write error on file " + path_ + ": already closed");
    while (size > 0) {
        const ssize_t result = ::write(Fd(handle_), data, size);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            WriteFailed(path_, result < 0 ? errno : ENOSPC);
        data += result;
        size -= static_cast<std::size_t>(result);
        written_ += static_cast<std::uint64_t>(result);
    }
    // A large file flushed only at the end stalls its caller for as long as the whole file takes
    // to reach the disk. Each finished stretch is started on its way without waiting for it
    // (waiting made no difference measured against curl). Advice only: the flush writes all.
    constexpr std::uint64_t kStretch = 8u << 20;
    if (written_ - writeBackStart_ < kStretch)
        return;
    ::sync_file_range(Fd(handle_), static_cast<off_t>(writeBackStart_), static_cast<off_t>(written_ - writeBackStart_),
                      SYNC_FILE_RANGE_WRITE);
    writeBackStart_ = written_;
}

NativeFile NativeFile::openReader() const {
    if (!isOpen())
        throw FileError("Cannot read back file " + path_ + ": it is not open");
    // Opened by its name, then proved the same file: a name someone swapped is refused.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw FileError("Cannot read back file " + path_ + ": " + std::strerror(errno));
    struct stat written {}, read {};
    if (::fstat(Fd(handle_), &written) != 0 || ::fstat(fd, &read) != 0 || written.st_dev != read.st_dev ||
        written.st_ino != read.st_ino) {
        ::close(fd);
        throw FileError("Cannot read back file " + path_ + ": another file took its name");
    }
    return NativeFile(fd, path_);
}

std::size_t NativeFile::read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t result = ::read(Fd(handle_), buffer, size);
        if (result >= 0)
            return static_cast<std::size_t>(result);
        if (errno != EINTR)
            throw FileError("Read error on file " + path_ + ": " + std::strerror(errno));
    }
}

void NativeFile::setMode(unsigned mode) {
    if (isOpen() && ::fchmod(Fd(handle_), mode) != 0)
        throw FileError("Cannot set the permissions of " + path_ + ": " + std::strerror(errno));
}

void NativeFile::flushAndClose() {
    if (!isOpen())
        return;
    const int fd = Fd(std::exchange(handle_, kClosed));
    if (::fdatasync(fd) != 0 && errno != EINVAL) {
        const int error = errno;
        ::close(fd);
        WriteFailed(path_, error);
    }
    if (::close(fd) != 0)
        WriteFailed(path_, errno);
}

void NativeFile::close() noexcept {
    if (isOpen())
        ::close(Fd(std::exchange(handle_, kClosed)));
}

void FlushFolderOf(const std::string& target) noexcept {
    const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

std::vector<FolderEntry> ListFolder(const std::string& directory) {
    std::vector<FolderEntry> entries;
    DIR* folder = ::opendir(directory.c_str());
    if (!folder)
        return entries;
    while (const dirent* entry = ::readdir(folder)) {
        FolderEntry listed{entry->d_name};
        struct stat info {};
        if (::lstat(JoinPath(directory, listed.name).c_str(), &info) == 0) {
            listed.regularFile = S_ISREG(info.st_mode);
            listed.modified = info.st_mtime;
        }
        entries.push_back(std::move(listed));
    }
    ::closedir(folder);
    return entries;
}

}  // namespace orbitrove::fs
