#include "fs/StagingFile.h"

#include <algorithm>
#include <ctime>
#include <random>
#include <string_view>
#include <utility>

#include "fs/Files.h"
#include "fs/Paths.h"

namespace orbitrove::fs {

namespace {

constexpr std::size_t kGather = 1u << 20;
constexpr char kSuffixDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kSuffixLength = 10;

std::string RandomSuffix() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::string suffix(kSuffixLength, '0');
    for (char& c : suffix)
        c = kSuffixDigits[generator() % 36];
    return suffix;
}

}  // namespace

StagingFile StagingFile::NewBeside(const std::string& directory, const std::string& targetName) {
    // A name someone else placed (a file or a link) is never opened: try another.
    for (int attempt = 0; attempt < 16; ++attempt) {
        StagingFile staging(JoinPath(directory, "." + targetName + "." + RandomSuffix() + ".part"), false, false);
        if (auto created = NativeFile::CreateNew(staging.path_, staging.mode_)) {
            staging.file_ = std::move(*created);
            staging.opened_ = true;
            return staging;
        }
    }
    throw FileError("Cannot create a temporary file in " + directory + ": every name tried was taken");
}

StagingFile StagingFile::AtScratchName(const std::string& path) { return StagingFile(path, true, false); }

StagingFile StagingFile::FilledByAnother(const std::string& path) { return StagingFile(path, true, true); }

StagingFile::StagingFile(StagingFile&& other) noexcept
    : path_(std::move(other.path_)),
      fixed_(other.fixed_),
      opened_(std::exchange(other.opened_, false)),
      committed_(other.committed_),
      kept_(std::exchange(other.kept_, false)),
      file_(std::move(other.file_)),
      written_(other.written_),
      gathered_(std::move(other.gathered_)),
      growth_(std::move(other.growth_)),
      mode_(other.mode_),
      modeSet_(other.modeSet_) {}

StagingFile::~StagingFile() {
    if (kept_ && file_.isOpen()) {
        try {
            drain();  // what arrived stays
        } catch (...) {
        }
    }
    file_.close();
    if (opened_ && !committed_ && !kept_)
        RemoveIfRegularFile(path_);
}

void StagingFile::open() {
    if (file_.isOpen() || !fixed_)
        return;
    if (opened_)  // closed already: writing again is a fault of the caller
        throw FileError("Write error on file " + path_ + ": already closed");
    file_ = NativeFile::OpenRegular(path_);
    if (!file_.isOpen())
        throw FileError("Cannot create file " + path_);
    opened_ = true;
    if (modeSet_)
        file_.setMode(mode_);
}

void StagingFile::setMode(unsigned mode) {
    mode_ = mode;
    modeSet_ = true;
    file_.setMode(mode);
}

void StagingFile::write(const char* data, std::size_t size) {
    open();
    if (size >= kWriteAtOnce) {
        drain();
        file_.write(data, size);
        grew(size);
        return;
    }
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
    file_.write(gathered_.data(), gathered_.size());
    const std::size_t bytes = gathered_.size();
    gathered_.clear();
    grew(bytes);
}

void StagingFile::grew(std::size_t bytes) {
    written_ += bytes;
    if (growth_)
        growth_(written_);
}

void StagingFile::close() {
    if (!opened_)
        open();  // an empty body still leaves an empty file
    if (!file_.isOpen())
        return;
    try {
        drain();
    } catch (...) {
        file_.close();
        throw;
    }
    file_.flushAndClose();
}

void StagingFile::commitTo(const std::string& target) {
    close();
    ReplaceFile(path_, target);
    committed_ = true;
    // The rename itself reaches the disk with the folder.
    FlushFolderOf(target);
}

namespace {

// Exactly the names the constructor makes: "." target "." ten of kSuffixDigits ".part". A file
// of another pattern was put there by someone else, and is theirs.
bool IsStagingName(std::string_view name, const std::string& targetName) {
    constexpr std::string_view kEnd = ".part";
    const std::size_t head = targetName.size() + 2;  // "." target "."
    if (name.size() != head + kSuffixLength + kEnd.size() || name[0] != '.' ||
        name.substr(1, targetName.size()) != targetName || name[head - 1] != '.' ||
        name.substr(head + kSuffixLength) != kEnd)
        return false;
    const std::string_view suffix = name.substr(head, kSuffixLength);
    return suffix.find_first_not_of(std::string_view(kSuffixDigits)) == std::string_view::npos;
}

}  // namespace

std::size_t SweepStaleStaging(const std::string& directory, const std::string& targetName,
                              std::chrono::seconds olderThan) {
    const std::time_t cutoff = std::time(nullptr) - static_cast<std::time_t>(olderThan.count());
    std::size_t removed = 0;
    for (const FolderEntry& entry : ListFolder(directory)) {
        if (IsStagingName(entry.name, targetName) && entry.regularFile && entry.modified < cutoff)
            removed += RemoveFile(JoinPath(directory, entry.name)) ? 1 : 0;
    }
    return removed;
}

}  // namespace orbitrove::fs
