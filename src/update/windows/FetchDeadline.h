#pragma once
// What ends a fetch early: its deadline and the run's interruption flag. Every wait of the
// WinHTTP transfer is cut into short slices that look here, since no blocked call of WinHTTP can
// be relied on to end when its handle is closed from another thread (Wine's do not).
#include <atomic>
#include <chrono>
#include <string>

namespace orbitrove::update {

class FetchDeadline {
public:
    using Clock = std::chrono::steady_clock;

    // allowed: the whole fetch, from now.
    FetchDeadline(std::chrono::seconds allowed, const std::atomic<bool>* interrupted);

    // What ended the fetch early, for a person; empty while nothing did.
    std::string stopReason() const;
    // Until the deadline, at least 1 ms.
    std::chrono::milliseconds remaining() const;

private:
    const std::chrono::seconds allowed_;
    const Clock::time_point deadline_;
    const std::atomic<bool>* const interrupted_;
};

}  // namespace orbitrove::update
