#include "schedule/RunLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "schedule/LockTaking.h"

namespace orbitrove::schedule {

namespace {

// True when taken, false when another process holds it.
bool TryLock(int fd, const std::string& path) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return false;
        if (errno != EINTR)
            throw RunLockError("Cannot lock " + path + ": " + std::strerror(errno));
    }
    return true;
}

// The lock file itself: created or opened as a regular file, never through a link, and a FIFO
// planted at its name is not waited on (O_NONBLOCK) but refused.
int OpenLockFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        throw RunLockError("Cannot open the lock file " + path + ": " +
                           (error == ELOOP     ? std::string(locking::kLockIsALink)
                            : error == EISDIR ? std::string(locking::kLockIsNoFile)
                                              : std::strerror(error)));
    }
    struct stat info {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        throw RunLockError("Cannot open the lock file " + path + ": " + std::string(locking::kLockIsNoFile));
    }
    return fd;
}

void RecordHolder(int fd) {
    const std::string text =
        locking::HolderNote(static_cast<unsigned long long>(::getpid()), std::chrono::floor<std::chrono::seconds>(Clock::now()));
    // Only a note for the waiting runs: the lock holds whether or not it is written. A file with
    // other names (a hard link) is another file too: it is locked, but not rewritten.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_nlink == 1 && ::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, text.data(), text.size(), 0);
}

std::string NoteIn(int fd) {
    char text[64] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    return std::string(text, got > 0 ? static_cast<std::size_t>(got) : 0);
}

}  // namespace

void locking::PauseBetweenAttempts(std::chrono::milliseconds duration) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    timespec pause{static_cast<std::time_t>(seconds.count()),
                   static_cast<long>(std::chrono::nanoseconds(duration - seconds).count())};
    ::nanosleep(&pause, nullptr);  // a signal ends it early, which is what the flag wants
}

RunLock RunLock::Take(const std::string& path, WhenBusy whenBusy, const std::function<void()>& onWait,
                      const LockWait& wait) {
    const int fd = OpenLockFile(path);
    RunLock lock(fd);
    locking::TakeOrWait(path, whenBusy, onWait, wait,
                        {[&] { return TryLock(fd, path); }, [&] { return NoteIn(fd); }});
    RecordHolder(fd);
    return lock;
}

void RunLock::release() noexcept {
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));  // closing the only descriptor drops the lock
    handle_ = kNoHandle;
}

std::string LockPathBeside(const std::string& stateFile) {
    const std::size_t slash = stateFile.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : stateFile.substr(0, slash);
    return directory == "/" ? "/orbitrove-update.lock" : directory + "/orbitrove-update.lock";
}

std::string DefaultLockPath(const std::string& stateFile) { return LockPathBeside(stateFile); }

}  // namespace orbitrove::schedule
