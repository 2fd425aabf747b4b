#include "fs/StagingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>
#include <string_view>

#include "fs/Files.h"
#include "fs/Paths.h"

namespace orbitrove::fs {

namespace {

constexpr std::size_t kGather = 1u << 20;
constexpr char kSuffixDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

std::string RandomSuffix() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::string suffix(10, '0');
    for (char& c : suffix)
        c = kSuffixDigits[generator() % 36];
    return suffix;
}

std::string Folder(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

[[noreturn]] void WriteFailed(const std::string& path, int error) {
    throw FileError("Write error on file " + path + ": " + std::strerror(error));
}

}  // namespace

StagingFile::StagingFile(const std::string& directory, const std::string& targetName) {
    // A name someone else placed (a file or a link) is never opened: try another.
    for (int attempt = 0; attempt < 16; ++attempt) {
        path_ = JoinPath(directory, "." + targetName + "." + RandomSuffix() + ".part");
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd_ >= 0) {
            opened_ = true;
            return;
        }
        if (errno != EEXIST)
            break;
    }
    throw FileError("Cannot create a temporary file in " + directory + ": " + std::strerror(errno));
}

StagingFile::StagingFile(FixedName, const std::string& path) : path_(path), fixed_(true) {}

StagingFile::StagingFile(FilledElsewhere, const std::string& path) : path_(path), fixed_(true), opened_(true) {}

StagingFile::~StagingFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (opened_ && !committed_)
        RemoveIfRegularFile(path_);
}

void StagingFile::open() {
    if (fd_ >= 0 || !fixed_)
        return;
    if (opened_)  // closed already: writing again is a fault of the caller
        throw FileError("Write error on file " + path_ + ": already closed");
    fd_ = OpenRegularFileForWriting(path_);
    if (fd_ < 0)
        throw FileError("Cannot create file " + path_);
    opened_ = true;
    if (modeSet_)
        ::fchmod(fd_, mode_);
}

void StagingFile::setMode(mode_t mode) {
    mode_ = mode;
    modeSet_ = true;
    if (fd_ >= 0 && ::fchmod(fd_, mode) != 0)
        throw FileError("Cannot set the permissions of " + path_ + ": " + std::strerror(errno));
}

void StagingFile::write(const char* data, std::size_t size) {
    open();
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
    if (fd_ < 0)
        throw FileError("Write error on file " + path_ + ": already closed");
    if (const int error = WriteAll(fd_, gathered_.data(), gathered_.size(), written_))
        WriteFailed(path_, error);
    StartWriteBack(fd_, written_, writeBackStart_);
    // Written: the watcher may keep the bytes instead of copying them.
    if (watcher_)
        watcher_(gathered_);
    gathered_.clear();
}

void StagingFile::close() {
    if (!opened_)
        open();  // an empty body still leaves an empty file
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
    if (::fdatasync(fd) != 0 && errno != EINVAL) {
        const int error = errno;
        ::close(fd);
        WriteFailed(path_, error);
    }
    if (::close(fd) != 0)
        WriteFailed(path_, errno);
}

void StagingFile::commitTo(const std::string& target) {
    close();
    ReplaceFile(path_, target);
    committed_ = true;
    // The rename itself reaches the disk with the folder.
    const int folder = ::open(Folder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

namespace {

bool IsStagingName(std::string_view name, const std::string& targetName) {
    constexpr std::string_view kEnd = ".part";
    const std::size_t head = targetName.size() + 2;  // "." target "."
    if (name.size() <= head + kEnd.size() || name[0] != '.' || name.substr(1, targetName.size()) != targetName ||
        name[head - 1] != '.' || name.substr(name.size() - kEnd.size()) != kEnd)
        return false;
    const std::string_view suffix = name.substr(head, name.size() - head - kEnd.size());
    return std::all_of(suffix.begin(), suffix.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

}  // namespace

std::size_t SweepStaleStaging(const std::string& directory, const std::string& targetName,
                              std::chrono::seconds olderThan) {
    DIR* folder = ::opendir(directory.c_str());
    if (!folder)
        return 0;
    const std::time_t cutoff = std::time(nullptr) - static_cast<std::time_t>(olderThan.count());
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(folder)) {
        if (!IsStagingName(entry->d_name, targetName))
            continue;
        const std::string path = JoinPath(directory, entry->d_name);
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_mtime >= cutoff)
            continue;
        removed += ::unlink(path.c_str()) == 0 ? 1 : 0;
    }
    ::closedir(folder);
    return removed;
}

}  // namespace orbitrove::fs
