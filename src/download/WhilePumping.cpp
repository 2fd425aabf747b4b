#include "download/WhilePumping.h"

#include <future>

namespace orbitrove::download {

void RunWhilePumping(ports::Pump& pump, const std::function<void()>& work, std::chrono::milliseconds slice) {
    // A future from std::async waits for its work when destroyed, so even a pump that throws
    // never leaves the work running unobserved.
    std::future<void> done = std::async(std::launch::async, work);
    while (done.wait_for(slice) != std::future_status::ready)
        pump.pump();
    done.get();
}

}  // namespace orbitrove::download
