#pragma once
// Waits for asynchronous operations on the calling thread's io_context, in slices between
// which the window processes its events, with a time limit on each wait.
#include <chrono>
#include <functional>

#include <boost/asio/io_context.hpp>

#include "ports/Pump.h"

namespace orbitrove::download::net {

enum class WaitOutcome { Done, Expired };

class SlicedIo {
public:
    SlicedIo(boost::asio::io_context& io, ports::Pump& pump, std::chrono::milliseconds slice)
        : io_(io), pump_(pump), slice_(slice) {}

    // Runs the io_context until done is set, pumping after every slice without completion.
    // When the limit passes first, calls cancel, lets the aborted handlers finish without
    // pumping and returns Expired.
    WaitOutcome waitPumping(const bool& done, std::chrono::milliseconds limit, const std::function<void()>& cancel) {
        return wait(done, limit, cancel, true);
    }
    // The same without pumping: the window waits (name resolution and connecting).
    WaitOutcome waitBlocking(const bool& done, std::chrono::milliseconds limit, const std::function<void()>& cancel) {
        return wait(done, limit, cancel, false);
    }

    ports::Pump& pump() { return pump_; }

private:
    WaitOutcome wait(const bool& done, std::chrono::milliseconds limit, const std::function<void()>& cancel,
                     bool pumping);

    boost::asio::io_context& io_;
    ports::Pump& pump_;
    std::chrono::milliseconds slice_;
};

}  // namespace orbitrove::download::net
