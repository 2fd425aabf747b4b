#pragma once
// The time limits of the network clients; the product's values, which tests shorten.
#include <chrono>
#include <cstdint>

namespace orbitrove::download::net {

struct NetTimeouts {
    std::chrono::milliseconds connect{30000};  // resolve and connect
    std::chrono::milliseconds idle{60000};     // waiting for a reply or for the next block
    std::chrono::milliseconds slice{250};      // longest wait between two pumps
    // The HTTP speed floor: fewer than lowSpeedBytes arriving within any lowSpeedTime fails the
    // fetch, so a server that drips a byte now and then cannot hold a command that has no abort.
    std::chrono::milliseconds lowSpeedTime{60000};
    std::uint64_t lowSpeedBytes = 60 * 1024;  // 1 KiB/s over the time above
};

}  // namespace orbitrove::download::net
