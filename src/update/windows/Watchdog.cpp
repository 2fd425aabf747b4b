/*
 * Runs a thread that wakes at least every 50 ms or so and closes the watched request once the
 * deadline has passed or the flag is set. Either run() or closeRequest() closes the handle,
 * whichever comes first; mutex_ guards it, and the null left behind prevents a second close.
 */
#include "update/windows/Watchdog.h"

#include <algorithm>

namespace orbitrove::update {

namespace {
// How often the interruption flag is looked at: it is a plain flag a signal handler sets.
constexpr std::chrono::milliseconds kPoll(50);
}  // namespace

// thread_ is declared last, so run() starts only when the mutex and the other members exist.
Watchdog::Watchdog(std::chrono::seconds allowed, const std::atomic<bool>* interrupted)
    : allowed_(allowed),
      deadline_(Clock::now() + allowed), interrupted_(interrupted), thread_([this] { run(); }) {}

Watchdog::~Watchdog() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    wake_.notify_all();
    // Joined without the lock: run() needs mutex_ to return from its wait and see finished_.
    thread_.join();
    closeRequest();
}

void Watchdog::watch(HINTERNET request) {
    std::lock_guard lock(mutex_);
    request_ = request;
}

void Watchdog::closeRequest() {
    std::lock_guard lock(mutex_);
    if (request_)
        WinHttpCloseHandle(request_);
    request_ = nullptr;
}

std::string Watchdog::stopReason() const {
    if (interrupted_ && interrupted_->load())
        return "interrupted";
    if (Clock::now() >= deadline_)
        return "the fetch took longer than the " + std::to_string(allowed_.count()) + " s allowed";
    return {};
}

std::chrono::milliseconds Watchdog::remaining() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
    return std::max(left, std::chrono::milliseconds(1));
}

void Watchdog::run() {
    std::unique_lock lock(mutex_);
    while (!finished_) {
        // The wait releases mutex_, which lets watch() and closeRequest() in between polls.
        wake_.wait_for(lock, kPoll);
        if (!finished_ && request_ && !stopReason().empty()) {
            WinHttpCloseHandle(request_);
            request_ = nullptr;
        }
    }
}

}  // namespace orbitrove::update
