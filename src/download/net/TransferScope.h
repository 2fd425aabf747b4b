#pragma once
// One transfer's progress: the begin event when the scope opens, the end event when it closes,
// also when the read fails or is aborted (begin and end come in pairs that do not nest).
#include <cstdint>
#include <limits>

#include "ports/TransferEvents.h"

namespace orbitrove::download::net {

class TransferScope {
public:
    TransferScope(ports::TransferEvents& events, std::int32_t maximum) : events_(events) { events_.workBegin(maximum); }
    ~TransferScope() { end(); }
    TransferScope(const TransferScope&) = delete;
    TransferScope& operator=(const TransferScope&) = delete;

    // The running total since the begin event, clamped to what the events carry.
    void progress(std::uint64_t total) { events_.work(Clamp(total)); }
    void end() {
        if (open_) {
            open_ = false;
            events_.workEnd();
        }
    }

    static std::int32_t Clamp(std::uint64_t count) {
        return static_cast<std::int32_t>(std::min<std::uint64_t>(count, std::numeric_limits<std::int32_t>::max()));
    }

private:
    ports::TransferEvents& events_;
    bool open_ = true;
};

}  // namespace orbitrove::download::net
