#include "download/net/SlicedIo.h"

#include <algorithm>

namespace orbitrove::download::net {

WaitOutcome SlicedIo::wait(const bool& done, std::chrono::milliseconds limit, const std::function<void()>& cancel,
                           bool pumping) {
    using Clock = std::chrono::steady_clock;
    const auto slice = std::max(slice_, std::chrono::milliseconds(1));
    const Clock::time_point deadline = Clock::now() + limit;
    while (!done) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            // A completion that is already waiting wins over the limit: a long pump (a nested
            // modal box) must not turn data that arrived meanwhile into a time-out.
            io_.restart();
            io_.poll();
            if (done)
                break;
            cancel();
            io_.restart();
            io_.run();
            return WaitOutcome::Expired;
        }
        io_.restart();
        io_.run_until(pumping ? std::min(deadline, now + slice) : deadline);
        if (!done && pumping)
            pump_.pump();
    }
    return WaitOutcome::Done;
}

}  // namespace orbitrove::download::net
