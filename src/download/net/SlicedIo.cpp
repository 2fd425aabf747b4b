#include "download/net/SlicedIo.h"

#include <algorithm>

namespace orbitrove::download::net {

WaitOutcome SlicedIo::wait(const std::function<bool()>& done, std::optional<std::chrono::milliseconds> limit,
                           Pumping pumping, const std::function<bool()>& interrupted) {
    using Clock = std::chrono::steady_clock;
    const auto slice = std::max(slice_, std::chrono::milliseconds(1));
    const std::optional<Clock::time_point> deadline =
        limit ? std::optional<Clock::time_point>(Clock::now() + *limit) : std::nullopt;
    for (;;) {
        if (done())
            return WaitOutcome::Done;
        if (interrupted && interrupted())
            return WaitOutcome::Interrupted;
        auto wait = slice;
        if (deadline) {
            const Clock::time_point now = Clock::now();
            if (now >= *deadline) {
                io_.restart();
                io_.poll();
                return done() ? WaitOutcome::Done : WaitOutcome::Expired;
            }
            wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(*deadline - now));
        }
        io_.restart();
        io_.run_one_for(wait);
        if (done())
            return WaitOutcome::Done;
        if (pumping == Pumping::Yes)
            pump_.pump();
    }
}

void SlicedIo::settle(const std::function<void()>& cancel) {
    cancel();
    io_.restart();
    io_.run();
}

}  // namespace orbitrove::download::net
