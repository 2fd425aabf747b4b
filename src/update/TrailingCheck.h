#pragma once
// A catalogue's content check run on a thread of its own that trails the staging file: it reads
// back what has reached the file and feeds the check, so the thread that writes (the transfer's,
// the inflater's, the zip extraction's) neither copies nor checks a byte. On two cores the check
// then costs the update little, and memory stays at one read buffer whatever the file's size.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "fs/NativeFile.h"
#include "fs/StagingFile.h"
#include "update/Validation.h"

namespace orbitrove::update {

class TrailingCheck {
public:
    // Follows file from its start; file must outlive this. Throws fs::FileError when the file
    // cannot be read back.
    TrailingCheck(std::unique_ptr<ContentCheck> inner, fs::StagingFile& file);
    ~TrailingCheck();  // an unfinished check is dropped, its thread ended, the file let go
    TrailingCheck(const TrailingCheck&) = delete;
    TrailingCheck& operator=(const TrailingCheck&) = delete;

    // The inner check's refusal as soon as the thread has seen it; empty while the file may
    // pass. The writer asks at every piece, so this costs one atomic load while the file is sound.
    std::string failure() const;
    // Once the file is complete (closed): waits until the check has read all of it and gives
    // its verdict. Rethrows what the check threw, or fs::FileError when reading back failed.
    ValidationOutcome finish();

private:
    void grew(std::uint64_t bytesInFile);
    void run();
    bool readUpTo(std::optional<std::uint64_t> end, std::span<char> buffer);

    std::unique_ptr<ContentCheck> inner_;
    fs::StagingFile& file_;
    fs::NativeFile reader_;

    std::atomic<std::uint64_t> written_{0};  // bytes in the file, as the writer last said
    std::atomic<std::uint64_t> read_{0};     // bytes the thread has fed to the check
    std::atomic<bool> waiting_{false};       // the thread sleeps until more is written

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool ended_ = false;    // the file is complete: read to its end
    bool dropped_ = false;  // the verdict is no longer wanted
    std::exception_ptr failure_;
    std::string refusal_;
    std::atomic<bool> refused_{false};
    std::thread thread_;
};

}  // namespace orbitrove::update
