#pragma once
// One updater run at a time. The lock is the system's lock on a file (flock(2) on Linux,
// LockFileEx on Windows), so the system releases it when the holding process ends in any way,
// a crash or a kill included. A run that hangs or is stopped still holds it, so a waiting run
// gives up after a bound.
#include <atomic>
#include <chrono>
#include <cstdint>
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

// The other run held the lock past the wait's bound; the text names it and since when.
class RunLockGaveUp : public RunLockBusy {
public:
    using RunLockBusy::RunLockBusy;
};

// The wait was asked to stop (a signal set the flag).
class RunLockInterrupted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class WhenBusy { Wait, Fail };

// How long WhenBusy::Wait waits. The wait tries the lock again every pollEvery; a signal that
// sets interrupted ends it within that interval (a signal also cuts the pause short).
struct LockWait {
    std::chrono::milliseconds limit = std::chrono::milliseconds::max();
    std::chrono::milliseconds pollEvery = std::chrono::milliseconds(250);
    const std::atomic<bool>* interrupted = nullptr;
};

class RunLock {
public:
    // Takes the lock on path, creating the file when missing, and writes this process's id
    // and the time into it. When another process holds it: WhenBusy::Fail throws RunLockBusy;
    // WhenBusy::Wait calls onWait once (so the user learns why nothing happens) and waits until
    // the other run ends, RunLockGaveUp after wait.limit, RunLockInterrupted when asked to stop.
    static RunLock Take(const std::string& path, WhenBusy whenBusy, const std::function<void()>& onWait = {},
                        const LockWait& wait = {});

    RunLock(RunLock&& other) noexcept;
    RunLock& operator=(RunLock&& other) noexcept;
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;
    ~RunLock();

    // Lets the next run in; the file stays (removing it would let two runs lock two files).
    void release() noexcept;

private:
    // A file descriptor on Linux, a HANDLE on Windows.
    using Handle = std::intptr_t;
    static constexpr Handle kNoHandle = -1;
    explicit RunLock(Handle handle) : handle_(handle) {}
    Handle handle_ = kNoHandle;
};

// The lock file's place: "orbitrove-update.lock" in the directory of the state file.
std::string LockPathBeside(const std::string& stateFile);

// Where the updater keeps its lock: on Linux beside the state file (LockPathBeside); on
// Windows, whose state is in the registry, %LOCALAPPDATA%\Orbitrove\orbitrove-update.lock,
// its folder made when missing (RunLockError when there is no such folder).
std::string DefaultLockPath(const std::string& stateFile);

}  // namespace orbitrove::schedule
