// Who releases a RunLock: the same on every platform, whatever releasing means there.
#include <utility>

#include "schedule/RunLock.h"

namespace orbitrove::schedule {

RunLock::RunLock(RunLock&& other) noexcept : handle_(std::exchange(other.handle_, kNoHandle)) {}

RunLock& RunLock::operator=(RunLock&& other) noexcept {
    if (this != &other) {
        release();
        handle_ = std::exchange(other.handle_, kNoHandle);
    }
    return *this;
}

RunLock::~RunLock() { release(); }

}  // namespace orbitrove::schedule
