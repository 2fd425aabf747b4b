#pragma once
// What RunLock::Take does the same on every platform: the decision to fail or wait, the wait's
// loop, and the holder's note in the lock file. Each platform's RunLock.cpp supplies the lock
// itself (flock on Linux, LockFileEx on Windows) through LockAttempts.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "schedule/Policy.h"
#include "schedule/RunLock.h"

namespace orbitrove::schedule::locking {

struct LockAttempts {
    // True when taken, false while another process holds the lock; RunLockError otherwise.
    std::function<bool()> tryOnce;
    // What the holder wrote into the file (HolderNote), or anything when it wrote nothing.
    std::function<std::string()> readNote;
};

// Returns once the lock is taken; throws RunLockBusy (Fail), RunLockGaveUp or
// RunLockInterrupted (Wait) as RunLock::Take describes.
void TakeOrWait(const std::string& path, WhenBusy whenBusy, const std::function<void()>& onWait,
                const LockWait& wait, const LockAttempts& attempts);

// "1234 2026-12-16T08:00:00Z\n": who holds the lock and since when, for the runs that wait.
std::string HolderNote(unsigned long long processId, TimePoint now);
// "another run (process 1234) has held the lock since 2026-12-16T08:00:00Z", or "another run"
// for a note that is missing or not one.
std::string DescribeHolder(std::string_view note);

// Why a lock file is refused, after "Cannot open the lock file PATH: ". A planted name never
// redirects the holder's note into another file.
inline constexpr const char* kLockIsALink =
    "it is a symbolic link, which is not followed; remove it, and the next run makes the file";
inline constexpr const char* kLockIsNoFile =
    "it is not a regular file (a folder, a FIFO or a device); remove it, and the next run makes the file";

// Sleeps between two attempts; per platform, so that a signal may cut it short where it can.
void PauseBetweenAttempts(std::chrono::milliseconds duration);

}  // namespace orbitrove::schedule::locking
