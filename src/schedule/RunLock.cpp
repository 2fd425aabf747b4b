/*
 * Keeps runs apart with an flock on an open descriptor that a move-only object owns. Take opens
 * the file, tries once, then fails or polls, and writes its note only once the lock is its own.
 * Waiting runs read that note through their own descriptors to say who holds the lock.
 */
#include "schedule/RunLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "schedule/Policy.h"

namespace orbitrove::schedule {

namespace {

// True when taken, false when another process holds it.
bool TryLock(int fd, const std::string& path) {
    // LOCK_NB makes a held lock return at once with EWOULDBLOCK; a call broken off by a signal is
    // simply repeated.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return false;
        if (errno != EINTR)
            throw RunLockError("Cannot lock " + path + ": " + std::strerror(errno));
    }
    return true;
}

// "1234 2026-12-16T08:00:00Z": who holds the lock and since when, for the runs that wait.
void RecordHolder(int fd) {
    // The file is emptied before the write, since a shorter note would otherwise keep the tail of
    // the previous one.
    const std::string text =
        std::to_string(::getpid()) + " " + FormatUtc(std::chrono::floor<std::chrono::seconds>(Clock::now())) + "\n";
    // Only a note for the waiting runs: the lock holds whether or not it is written.
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, text.data(), text.size(), 0);
}

std::string HolderOf(int fd) {
    char text[64] = {};
    // A failed or empty read ends as "another run", so describing the holder does not itself fail.
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    std::string holder(text, got > 0 ? static_cast<std::size_t>(got) : 0);
    const auto space = holder.find(' ');
    if (space == std::string::npos || holder.find_first_not_of("0123456789") != space)
        return "another run";
    std::string since = holder.substr(space + 1);
    while (!since.empty() && since.back() == '\n')
        since.pop_back();
    return "another run (process " + holder.substr(0, space) + ") has held the lock since " + since;
}

void Pause(std::chrono::milliseconds duration) {
    // timespec takes less than a second in its nanosecond field, so 1250 ms is split into 1 s and
    // 250000000 ns.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    timespec pause{static_cast<std::time_t>(seconds.count()),
                   static_cast<long>(std::chrono::nanoseconds(duration - seconds).count())};
    ::nanosleep(&pause, nullptr);  // a signal ends it early, which is what the flag wants
}

void WaitFor(int fd, const std::string& path, const LockWait& wait) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (wait.interrupted && wait.interrupted->load())
            throw RunLockInterrupted("interrupted while waiting for the run lock " + path);
        if (TryLock(fd, path))
            return;
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        // Tested after a failed attempt, so even a limit of zero gets one try in this loop.
        if (waited >= wait.limit)
            throw RunLockGaveUp(HolderOf(fd) + "; giving up (" + path + ")");
        Pause(std::min(wait.pollEvery, wait.limit - waited));
    }
}

}  // namespace

RunLock RunLock::Take(const std::string& path, WhenBusy whenBusy, const std::function<void()>& onWait,
                      const LockWait& wait) {
    // Without O_EXCL an existing file is opened and shared, which is what lets runs meet on it.
    // O_CLOEXEC keeps the descriptor out of programs started by exec, where an inherited copy
    // would hold the lock on.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw RunLockError("Cannot open the lock file " + path + ": " + std::strerror(errno));
    // Owned from here on, so an exception further down still closes the descriptor.
    RunLock lock(fd);
    if (!TryLock(fd, path)) {
        if (whenBusy == WhenBusy::Fail)
            throw RunLockBusy("Another orbitrove-update run is in progress (it holds " + path +
                              "); this one ends without fetching. Try again when it has finished.");
        if (onWait)
            onWait();
        WaitFor(fd, path, wait);
    }
    RecordHolder(fd);
    return lock;
}

// The source is left with -1, so its destructor closes nothing and the lock keeps a single owner.
RunLock::RunLock(RunLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

RunLock& RunLock::operator=(RunLock&& other) noexcept {
    // Without this test, self-assignment would close the very descriptor it is meant to keep.
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

RunLock::~RunLock() { release(); }

void RunLock::release() noexcept {
    if (fd_ >= 0)
        ::close(fd_);  // closing the only descriptor drops the lock
    // Makes a second call do nothing; closing the old number again could hit a descriptor opened
    // since.
    fd_ = -1;
}

std::string LockPathBeside(const std::string& stateFile) {
    const std::size_t slash = stateFile.rfind('/');
    // "state" gives ".", "/state" gives "/" and "/var/state" gives "/var". The root is treated
    // apart below, so the path does not start with two slashes.
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : stateFile.substr(0, slash);
    return directory == "/" ? "/orbitrove-update.lock" : directory + "/orbitrove-update.lock";
}

}  // namespace orbitrove::schedule
