#pragma once
// The file operations of the core: the directory test, writing, the atomic replace, removing,
// copying. A file that is written never replaces a good one until it is complete.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orbitrove::fs {

// A local file failure; never a network failure. Its text is shown to the user.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True when the file system reports the path and it is a directory; an empty path fails.
bool IsExistingDirectory(const std::string& path);

// Opens path for writing as OutputFile does (created or emptied, a regular file only, never
// through a link); the descriptor, or -1.
int OpenRegularFileForWriting(const std::string& path) noexcept;

// A regular file opened for writing, created or emptied. It never follows a symbolic link and
// never opens anything but a regular file (a FIFO, a device, a directory): a name planted in a
// download directory cannot redirect what is written. Throws FileError "Cannot create file <path>".
class OutputFile {
public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Throws FileError when the bytes cannot all be written. Every 8 MiB the finished stretch
    // is handed to the disk, so that close() has little left to flush.
    void write(const void* data, std::size_t size);
    void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
    // Flushes and closes; throws FileError when the data did not reach the disk.
    void close();
    const std::string& path() const { return path_; }

private:
    void startWriteBack();

    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t writeBackStart_ = 0;
};

// Hands the stretch written since started to the disk once it is 8 MiB long, without waiting,
// and moves started on: the one write-back of every file the core writes.
void StartWriteBack(int fd, std::uint64_t written, std::uint64_t& started) noexcept;

// Writes all size bytes to fd, retrying short and interrupted writes; written grows by what
// landed. 0, or the errno of the failure (ENOSPC when the file system takes no more).
int WriteAll(int fd, const char* data, std::size_t size, std::uint64_t& written) noexcept;

// Renames from over to in one step; the old target stays when it fails. Throws FileError.
void ReplaceFile(const std::string& from, const std::string& to);

// Removes a file; false when it was not there or could not be removed.
bool RemoveFile(const std::string& path) noexcept;

// Removes path only when it is a regular file itself: a link or a folder planted under a
// scratch file's name is not ours to delete. False when nothing was removed.
bool RemoveIfRegularFile(const std::string& path) noexcept;

// Copies, replacing the destination; false on failure (callers do not report it).
bool CopyFileReplacing(const std::string& from, const std::string& to) noexcept;

}  // namespace orbitrove::fs
