#pragma once
// The platform's own file calls under the staging writer, one implementation per platform
// chosen by the build: posix/NativeFile.cpp, windows/NativeFile.cpp. Paths are
// UTF-8 on both.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orbitrove::fs {

// One file open for writing, or (openReader) for reading back what was written. Its failures
// throw FileError naming the path.
class NativeFile {
public:
    NativeFile() = default;
    ~NativeFile();  // closes without flushing
    NativeFile(NativeFile&& other) noexcept;
    NativeFile& operator=(NativeFile&& other) noexcept;
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;

    // Creates path with the given permissions; nullopt when anything, a link included, has that
    // name already. Throws FileError for any other failure.
    static std::optional<NativeFile> CreateNew(const std::string& path, unsigned mode);
    // Opens path created or emptied: a regular file only, never through a link, and nothing is
    // emptied before that test. Not open when it cannot.
    static NativeFile OpenRegular(const std::string& path) noexcept;

    bool isOpen() const noexcept { return handle_ != kClosed; }
    // Writes every byte ("Write error on file <path>: <reason>"), handing each finished 8 MiB
    // stretch to the disk without waiting, so that the final flush has little left.
    void write(const char* data, std::size_t size);
    // A second handle on this very file for reading it from its start, on another thread while
    // this one goes on writing: its place is its own, and it stays open after this one closes.
    NativeFile openReader() const;
    // Up to size bytes from the reader's place; 0 at the end of what is written so far.
    std::size_t read(char* buffer, std::size_t size);
    // Permissions; Windows files take their folder's instead.
    void setMode(unsigned mode);
    // Flushes to the disk and closes: a full disk may be reported only here.
    void flushAndClose();
    void close() noexcept;

private:
    static constexpr std::intptr_t kClosed = -1;
    NativeFile(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}

    std::intptr_t handle_ = kClosed;
    std::string path_;
    std::uint64_t written_ = 0;
    std::uint64_t writeBackStart_ = 0;
};

// Makes a rename into target's folder durable where the system needs that asked separately.
void FlushFolderOf(const std::string& target) noexcept;

struct FolderEntry {
    std::string name;
    bool regularFile = false;  // a link or a folder is not
    std::time_t modified = 0;
};
// What directory holds; empty when it cannot be read.
std::vector<FolderEntry> ListFolder(const std::string& directory);

}  // namespace orbitrove::fs
