#include "schedule/RunLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace orbitrove::schedule {

RunLock RunLock::Take(const std::string& path, WhenBusy whenBusy, const std::function<void()>& onWait) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw RunLockError("Cannot open the lock file " + path + ": " + std::strerror(errno));
    RunLock lock(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return lock;
    if (errno != EWOULDBLOCK)
        throw RunLockError("Cannot lock " + path + ": " + std::strerror(errno));
    if (whenBusy == WhenBusy::Fail)
        throw RunLockBusy("Another orbitrove-update run is in progress (it holds " + path +
                          "); this one ends without fetching. Try again when it has finished.");
    if (onWait)
        onWait();
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            throw RunLockError("Cannot lock " + path + ": " + std::strerror(errno));
    return lock;
}

RunLock::RunLock(RunLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

RunLock& RunLock::operator=(RunLock&& other) noexcept {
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
    fd_ = -1;
}

std::string LockPathBeside(const std::string& stateFile) {
    const std::size_t slash = stateFile.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : stateFile.substr(0, slash);
    return directory == "/" ? "/orbitrove-update.lock" : directory + "/orbitrove-update.lock";
}

}  // namespace orbitrove::schedule
