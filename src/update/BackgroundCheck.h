#pragma once
// A content check run on a thread of its own: the transfer hands over the bytes and goes on
// receiving, so on a machine with a free core checking a catalogue costs the update no time.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "update/Validation.h"

namespace orbitrove::update {

class BackgroundCheck : public ContentCheck {
public:
    explicit BackgroundCheck(std::unique_ptr<ContentCheck> inner);
    ~BackgroundCheck() override;  // an unfinished check is dropped, its thread ended
    BackgroundCheck(const BackgroundCheck&) = delete;
    BackgroundCheck& operator=(const BackgroundCheck&) = delete;

    // Copies the bytes; waits only while the check is several MiB behind.
    void feed(std::string_view bytes) override;
    // Keeps a large piece as it is, handing it over without a copy.
    void take(std::string& piece) override;
    // Waits for the check to see every byte; rethrows what the check threw.
    ValidationOutcome finish() override;
    // The inner check's refusal as soon as the thread has seen it: the transfer asks at every
    // write, so this costs one atomic load while the file is sound.
    std::string failure() const override;

private:
    void handOver();
    void run();

    std::unique_ptr<ContentCheck> inner_;
    std::string filling_;  // bytes not yet handed over

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queued_;
    std::vector<std::string> spare_;  // emptied buffers, reused so the transfer does not allocate
    bool ended_ = false;   // no more bytes will come
    bool dropped_ = false; // the result is no longer wanted
    bool done_ = false;    // the thread has fed everything
    std::exception_ptr failure_;
    std::string refusal_;            // the inner check's reason once it refused the file
    std::atomic<bool> refused_{false};
    std::thread thread_;
};

}  // namespace orbitrove::update
