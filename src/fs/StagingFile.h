#pragma once
// A new file on its way in: written beside the file it replaces, then renamed over it in one
// step, or removed. Whatever fails, no half-written file ever takes the target's name and no
// staging file is left behind by this process.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "fs/NativeFile.h"

namespace orbitrove::fs {

class StagingFile {
public:
    // Each way of staging has its name, so a call shows which one it uses.

    // A fresh name beside the target, ".<targetName>.<random>.part" in directory, created at
    // once (O_EXCL, a link is never followed, mode 0644). Throws FileError when it cannot.
    static StagingFile NewBeside(const std::string& directory, const std::string& targetName);

    // A fixed scratch name (the applet's "tmp"), created or emptied by the first write or the
    // commit, so a transfer refused before its body never touches it. Like OutputFile it never
    // follows a link nor opens anything but a regular file. On failure it is removed only when
    // this writer opened it: a folder or link of that name is not ours.
    static StagingFile AtScratchName(const std::string& path);

    // A fixed scratch name another writer fills (the FTP client retrieves into a file it opens
    // itself): this one only renames it over the target or, on failure, removes it when it is a
    // regular file.
    static StagingFile FilledByAnother(const std::string& path);

    // The file passes to the new writer; the old one no longer removes it.
    StagingFile(StagingFile&& other) noexcept;
    StagingFile& operator=(StagingFile&&) = delete;
    ~StagingFile();  // removes the file unless it was committed or kept

    StagingFile(const StagingFile&) = delete;
    StagingFile& operator=(const StagingFile&) = delete;

    // Creates or empties a fixed name now instead of at the first write.
    void create() { open(); }
    // The file stays under its own name whatever happens, with what reached it: a download
    // kept as it arrived (the FTP client's), whose caller judges a cut transfer itself.
    void keepWhateverArrives() { kept_ = true; }

    // Gathers small pieces and writes them 1 MiB at a time, since a system call for each would
    // cost more than the copy; a piece of kWriteAtOnce bytes or more (a TLS record, an unpacked
    // block) is written as it comes, since copying it would cost about as much as the call it
    // saves. Throws FileError.
    static constexpr std::size_t kWriteAtOnce = 8u << 10;
    void write(const char* data, std::size_t size);
    void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }

    // Told the file's size each time bytes reach it, on the writing thread: lets a check read the
    // file back while it arrives (openReader) instead of reading it again afterwards. It may
    // throw to end the writing.
    using Growth = std::function<void(std::uint64_t bytesInFile)>;
    void onGrowth(Growth growth) { growth_ = std::move(growth); }
    // Reads the file from its start beside the writer, on another thread if need be, and still
    // after close(). Only once the file exists (NewBeside at once; a fixed name at its first
    // write). Throws FileError.
    NativeFile openReader() const { return file_.openReader(); }

    // The mode the file gets instead of 0644 (a registry file keeps its own).
    void setMode(unsigned mode);

    // Writes what is gathered, flushes to the disk and closes; throws FileError when the data
    // did not land (delayed allocation may report a full disk only here).
    void close();
    // Closes, then renames the file over target and flushes the folder. Throws FileError; the
    // file is then still removed by the destructor.
    void commitTo(const std::string& target);

    const std::string& path() const { return path_; }
    std::uint64_t size() const { return written_ + gathered_.size(); }

private:
    StagingFile(std::string path, bool fixed, bool opened) : path_(std::move(path)), fixed_(fixed), opened_(opened) {}
    void open();
    void drain();
    void grew(std::size_t bytes);

    std::string path_;
    bool fixed_ = false;
    bool opened_ = false;  // path_ is this writer's: it created, emptied or took it over
    bool committed_ = false;
    bool kept_ = false;
    NativeFile file_;
    std::uint64_t written_ = 0;  // bytes in the file
    std::string gathered_;  // not yet written
    Growth growth_;
    unsigned mode_ = 0644;
    bool modeSet_ = false;
};

// Removes what earlier runs left behind when they were killed before they could clean up: the
// regular files (never links nor folders) named ".<targetName>.<suffix>.part" in directory
// whose last change is older than olderThan, the suffix exactly as the constructor draws it (ten
// lower-case letters and digits): a name the writer never makes is left alone. Returns how many
// were removed.
std::size_t SweepStaleStaging(const std::string& directory, const std::string& targetName,
                              std::chrono::seconds olderThan);

}  // namespace orbitrove::fs
