#pragma once
// A new catalogue on its way in: a fresh file beside the target that either replaces the
// target in one rename or is removed, so no half-written file is ever left behind.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace orbitrove::update {

class StagingFile {
public:
    // Creates a file of a new name in directory (O_EXCL, links not followed, mode 0644).
    // Throws fs::FileError when it cannot.
    StagingFile(const std::string& directory, const std::string& stem);
    ~StagingFile();  // removes the file unless it was committed
    StagingFile(const StagingFile&) = delete;
    StagingFile& operator=(const StagingFile&) = delete;

    // Gathers the bytes and writes them in large pieces: a transfer delivers them a TLS record
    // (16 KiB) at a time, and a system call for each would cost more than the copy. Throws
    // fs::FileError.
    void write(const char* data, std::size_t size);
    // Is handed every piece in order once it is written: lets a check run while the file arrives
    // instead of reading it all again afterwards. The watcher may keep a piece's bytes by
    // swapping another string (emptied) into it.
    using Watcher = std::function<void(std::string& piece)>;
    void watch(Watcher watcher) { watcher_ = std::move(watcher); }
    // Writes what is gathered, flushes to the disk and closes; throws fs::FileError when the data
    // did not land.
    void close();
    // After close: renames the file over target.
    void commitTo(const std::string& target);

    const std::string& path() const { return path_; }
    std::uint64_t size() const { return size_ + gathered_.size(); }

private:
    void drain();
    void startWriteBack();

    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;  // written to the file
    std::uint64_t writeBackStart_ = 0;
    std::string gathered_;  // not yet written
    bool committed_ = false;
    Watcher watcher_;
};

}  // namespace orbitrove::update
