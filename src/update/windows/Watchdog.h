#pragma once
// Ends a blocked WinHTTP request when the fetch's deadline passes or the run is interrupted: a
// synchronous WinHTTP call returns only when its request handle is closed from elsewhere.
#include <windows.h>
#include <winhttp.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace orbitrove::update {

class Watchdog {
public:
    using Clock = std::chrono::steady_clock;

    // allowed: the whole fetch, from now.
    Watchdog(std::chrono::seconds allowed, const std::atomic<bool>* interrupted);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // The request now running; the watchdog owns its handle until closeRequest().
    void watch(HINTERNET request);
    // Closes the request unless the watchdog already did.
    void closeRequest();

    // What ended the fetch early, for a person; empty while nothing did. Also checked between
    // reads, so a fast transfer stops at once.
    std::string stopReason() const;
    // Until the deadline, at least 1 ms: no single wait may outlast it, as Wine does not end a
    // blocked call when its handle is closed.
    std::chrono::milliseconds remaining() const;

private:
    void run();

    const std::chrono::seconds allowed_;
    const Clock::time_point deadline_;
    const std::atomic<bool>* const interrupted_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    HINTERNET request_ = nullptr;
    bool finished_ = false;
    std::thread thread_;
};

}  // namespace orbitrove::update
