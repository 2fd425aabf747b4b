#pragma once
// A new catalogue on its way in: a fresh file beside the target that either replaces the
// target in one rename or is removed, so no half-written file is ever left behind.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace orbitrove::update {

class StagingFile {
public:
    // Creates a file of a new name in directory (O_EXCL, links not followed, mode 0644).
    // Throws fs::FileError when it cannot.
    StagingFile(const std::string& directory, const std::string& stem);
    ~StagingFile();  // removes the file unless it was committed
    StagingFile(const StagingFile&) = delete;
    StagingFile& operator=(const StagingFile&) = delete;

    void write(const char* data, std::size_t size);  // throws fs::FileError
    // Sees every byte in order as it is written: lets a check run
    // while the file arrives instead of reading it all again afterwards.
    void watch(std::function<void(std::string_view)> watcher) { watcher_ = std::move(watcher); }
    // Flushes to the disk and closes; throws fs::FileError when the data did not land.
    void close();
    // After close: renames the file over target.
    void commitTo(const std::string& target);

    const std::string& path() const { return path_; }
    std::size_t size() const { return size_; }

private:
    void startWriteBack();

    std::string path_;
    int fd_ = -1;
    std::size_t size_ = 0;
    std::size_t writeBackStart_ = 0;
    bool committed_ = false;
    std::function<void(std::string_view)> watcher_;
};

}  // namespace orbitrove::update
