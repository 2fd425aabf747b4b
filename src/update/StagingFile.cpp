#include "update/StagingFile.h"

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <fcntl.h>
#include <random>
#include <unistd.h>

#include "fs/Files.h"
#include "fs/Paths.h"

namespace orbitrove::update {

using fs::FileError;

namespace {

std::string RandomSuffix() {
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix(10, '0');
    for (char& c : suffix)
        c = kDigits[generator() % 36];
    return suffix;
}

}  // namespace

StagingFile::StagingFile(const std::string& directory, const std::string& stem) {
    // A name someone else placed (a file or a link) is never opened: try another.
    for (int attempt = 0; attempt < 16; ++attempt) {
        path_ = fs::JoinPath(directory, "." + stem + "." + RandomSuffix() + ".part");
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd_ >= 0)
            return;
        if (errno != EEXIST)
            break;
    }
    throw FileError("Cannot create a temporary file in " + directory + ": " + std::strerror(errno));
}

StagingFile::~StagingFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_)
        ::unlink(path_.c_str());
}

namespace {
constexpr std::size_t kGather = 1u << 20;
}

void StagingFile::write(const char* data, std::size_t size) {
    while (size > 0) {
        if (gathered_.capacity() < kGather)
            gathered_.reserve(kGather);
        const std::size_t take = std::min(size, kGather - gathered_.size());
        gathered_.append(data, take);
        data += take;
        size -= take;
        if (gathered_.size() == kGather)
            drain();
    }
}

void StagingFile::drain() {
    if (gathered_.empty())
        return;
    if (const int error = fs::WriteAll(fd_, gathered_.data(), gathered_.size(), size_))
        throw FileError("Write error on " + path_ + ": " + std::strerror(error));
    startWriteBack();
    // Written: the watcher may keep the bytes instead of copying them.
    if (watcher_)
        watcher_(gathered_);
    gathered_.clear();
}

void StagingFile::startWriteBack() {
#ifdef __linux__
    // Hands finished stretches to the disk while the transfer goes on, without waiting for them,
    // so the flush before the rename has little left to do.
    constexpr std::size_t kStretch = 8u << 20;
    if (size_ - writeBackStart_ < kStretch)
        return;
    const auto start = static_cast<off_t>(writeBackStart_);
    const auto length = static_cast<off_t>(size_ - writeBackStart_);
    ::sync_file_range(fd_, start, length, SYNC_FILE_RANGE_WRITE);
    writeBackStart_ = size_;
#endif
}

void StagingFile::close() {
    if (fd_ < 0)
        return;
    try {
        drain();
    } catch (...) {
        ::close(fd_);
        fd_ = -1;
        throw;
    }
    const int fd = fd_;
    fd_ = -1;
    // Delayed allocation can report a full disk only here.
    if (::fdatasync(fd) != 0 && errno != EINVAL) {
        const int error = errno;
        ::close(fd);
        throw FileError("Write error on " + path_ + ": " + std::strerror(error));
    }
    if (::close(fd) != 0)
        throw FileError("Write error on " + path_ + ": " + std::strerror(errno));
}

void StagingFile::commitTo(const std::string& target) {
    close();
    fs::ReplaceFile(path_, target);
    committed_ = true;
}

}  // namespace orbitrove::update
