#include "download/WhilePumping.h"

#include <future>

namespace orbitrove::download {

void RunWhilePumping(ports::Pump& pump, const std::function<void()>& work, std::chrono::milliseconds slice) {
    std::future<void> done = std::async(std::launch::async, work);
    // The future's destructor would wait too, but a pump that throws must not leave the work
    // running unobserved: it is waited for before anything leaves.
    try {
        while (done.wait_for(slice) != std::future_status::ready)
            pump.pump();
    } catch (...) {
        done.wait();
        throw;
    }
    done.get();
}

}  // namespace orbitrove::download
