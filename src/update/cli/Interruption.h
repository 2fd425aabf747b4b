#pragma once
// SIGTERM (how systemd stops a service) and SIGINT (Ctrl-C) end a fetching run cleanly: the
// handler only sets a flag, which the transfer and the run lock's wait watch, so the staging
// file is removed and the lock released on the way out. A second signal ends the process.
#include <atomic>
#include <csignal>

namespace orbitrove::update::cli {

class InterruptionScope {
public:
    // Clears the flag and installs the handler for both signals.
    InterruptionScope();
    // Puts the previous handlers back.
    ~InterruptionScope();
    InterruptionScope(const InterruptionScope&) = delete;
    InterruptionScope& operator=(const InterruptionScope&) = delete;

    const std::atomic<bool>& flag() const;
    bool interrupted() const { return flag().load(); }

private:
    struct sigaction previousTerm_ {};
    struct sigaction previousInt_ {};
};

}  // namespace orbitrove::update::cli
