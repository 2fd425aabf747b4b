#pragma once
// Waits for asynchronous operations on the calling thread's io_context, in slices between
// which the window processes its events, with an optional time limit on each wait. Both
// clients wait through here.
#include <chrono>
#include <functional>
#include <optional>

#include <boost/asio/io_context.hpp>

#include "ports/Pump.h"

namespace orbitrove::download::net {

enum class WaitOutcome { Done, Expired, Interrupted };
enum class Pumping { Yes, No };

class SlicedIo {
public:
    SlicedIo(boost::asio::io_context& io, ports::Pump& pump, std::chrono::milliseconds slice)
        : io_(io), pump_(pump), slice_(slice) {}

    // Runs the io_context one completion at a time until done() holds. With pumping, the window's
    // events are processed after every slice in which done() did not come true (name resolution
    // and connecting do not pump: the window waits for them). interrupted() is asked before every
    // slice. A completion already waiting wins over the limit: a long pump (a nested modal box)
    // must not turn data that arrived meanwhile into a time-out. No limit: only done() or
    // interrupted() end the wait.
    WaitOutcome wait(const std::function<bool()>& done, std::optional<std::chrono::milliseconds> limit,
                     Pumping pumping, const std::function<bool()>& interrupted = {});

    // After an expiry: cancels what is pending and lets the aborted handlers finish, without
    // pumping. For an io_context whose every pending operation the cancel ends.
    void settle(const std::function<void()>& cancel);

    void setSlice(std::chrono::milliseconds slice) { slice_ = slice; }
    ports::Pump& pump() { return pump_; }

private:
    boost::asio::io_context& io_;
    ports::Pump& pump_;
    std::chrono::milliseconds slice_;
};

}  // namespace orbitrove::download::net
