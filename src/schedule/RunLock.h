#pragma once
// One updater run at a time. The lock is flock(2) on a file beside the updater's state, so the
// system releases it when the holding process ends in any way, a crash or a kill included.
#include <functional>
#include <stdexcept>
#include <string>

namespace orbitrove::schedule {

// Another run holds the lock and the caller chose not to wait. Its text is shown to the user.
class RunLockBusy : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The lock file cannot be opened or locked at all. Its text is shown to the user.
class RunLockError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class WhenBusy { Wait, Fail };

class RunLock {
public:
    // Takes the lock on path, creating the file when missing. When another process holds it:
    // WhenBusy::Fail throws RunLockBusy; WhenBusy::Wait calls onWait once (so the user learns
    // why nothing happens) and blocks until the other run ends.
    static RunLock Take(const std::string& path, WhenBusy whenBusy, const std::function<void()>& onWait = {});

    RunLock(RunLock&& other) noexcept;
    RunLock& operator=(RunLock&& other) noexcept;
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;
    ~RunLock();

    // Lets the next run in; the file stays (removing it would let two runs lock two files).
    void release() noexcept;

private:
    explicit RunLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// The lock file's place: "orbitrove-update.lock" in the directory of the state file.
std::string LockPathBeside(const std::string& stateFile);

}  // namespace orbitrove::schedule
