#pragma once
// A request to stop ends a fetching run cleanly: the handler only sets a flag, which the
// transfer and the run lock's wait watch, so the staging file is removed and the lock released
// on the way out. On Linux SIGTERM (how systemd stops a service) and SIGINT (Ctrl-C), a second
// signal ending the process (posix/Interruption.cpp); on Windows the console's Ctrl-C, Ctrl-Break and
// close events (windows/Interruption.cpp).
#include <atomic>

namespace orbitrove::update::cli {

class InterruptionScope {
public:
    // Clears the flag and installs the handler.
    InterruptionScope();
    // Puts the previous handling back.
    ~InterruptionScope();
    InterruptionScope(const InterruptionScope&) = delete;
    InterruptionScope& operator=(const InterruptionScope&) = delete;

    const std::atomic<bool>& flag() const;
    bool interrupted() const { return flag().load(); }
};

}  // namespace orbitrove::update::cli
