#include "fs/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

int OpenRegularFileForWriting(const std::string& path) noexcept {
    // O_NONBLOCK keeps a FIFO's open from waiting for a reader; the type test then refuses it.
    // Emptying comes only after the test, so nothing but a regular file is ever truncated.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    struct stat info {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

OutputFile::OutputFile(const std::string& path) : path_(path), fd_(OpenRegularFileForWriting(path)) {
    if (fd_ < 0)
        throw FileError("Cannot create file " + path);
}

OutputFile::~OutputFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

void OutputFile::write(const void* data, std::size_t size) {
    if (const int error = WriteAll(fd_, static_cast<const char*>(data), size, size_))
        throw FileError("Write error on file " + path_ + ": " + std::strerror(error));
    startWriteBack();
}

int WriteAll(int fd, const char* data, std::size_t size, std::uint64_t& written) noexcept {
    while (size > 0) {
        const ssize_t result = ::write(fd, data, size);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return result < 0 ? errno : ENOSPC;
        data += result;
        size -= static_cast<std::size_t>(result);
        written += static_cast<std::uint64_t>(result);
    }
    return 0;
}

void OutputFile::startWriteBack() { StartWriteBack(fd_, size_, writeBackStart_); }

void StartWriteBack(int fd, std::uint64_t written, std::uint64_t& started) noexcept {
#ifdef __linux__
    // A large file flushed only at the end stalls its caller for as long as the whole file takes
    // to reach the disk. Each finished stretch is started on its way without waiting for it
    // (waiting made no difference measured against curl), so the final flush has little left.
    constexpr std::uint64_t kStretch = 8u << 20;
    if (written - started < kStretch)
        return;
    ::sync_file_range(fd, static_cast<off_t>(started), static_cast<off_t>(written - started),
                      SYNC_FILE_RANGE_WRITE);  // advice only: the final flush still writes everything
    started = written;
#else
    (void)fd, (void)written, (void)started;
#endif
}

void OutputFile::close() {
    if (fd_ < 0)
        return;
    const int fd = fd_;
    fd_ = -1;
    if (::fsync(fd) != 0 && errno != EINVAL) {
        const int error = errno;
        ::close(fd);
        throw FileError("Write error on file " + path_ + ": " + std::strerror(error));
    }
    if (::close(fd) != 0)
        throw FileError("Write error on file " + path_ + ": " + std::strerror(errno));
}

void ReplaceFile(const std::string& from, const std::string& to) {
    std::error_code error;
    stdfs::rename(from, to, error);
    if (error)
        throw FileError("Cannot rename " + from + " to " + to + ": " + error.message());
}

bool RemoveFile(const std::string& path) noexcept {
    std::error_code error;
    return stdfs::remove(path, error);
}

bool RemoveIfRegularFile(const std::string& path) noexcept {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(path.c_str()) == 0;
}

bool CopyFileReplacing(const std::string& from, const std::string& to) noexcept {
    std::error_code error;
    return stdfs::copy_file(from, to, stdfs::copy_options::overwrite_existing, error) && !error;
}

}  // namespace orbitrove::fs
