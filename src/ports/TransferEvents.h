#pragma once
// Progress of one transfer, raised by the network clients on the calling (UI) thread.
#include <cstdint>

namespace orbitrove::ports {

class TransferEvents {
public:
    virtual ~TransferEvents() = default;
    // Begin and end come in pairs that do not nest; end comes also when the read fails or is aborted.
    virtual void workBegin(std::int32_t maximum) = 0;
    // Bytes read since the begin event, counted cumulatively.
    virtual void work(std::int32_t count) = 0;
    virtual void workEnd() = 0;
};

class NoTransferEvents : public TransferEvents {
public:
    void workBegin(std::int32_t) override {}
    void work(std::int32_t) override {}
    void workEnd() override {}
};

}  // namespace orbitrove::ports

namespace orbitrove::ports {

// How a transfer of unknown length shows at its end.
enum class UnknownLength { EndsEmpty, EndsFull };

// What the window draws of a transfer. The core decides the maximum (the announced FTP size, or
// the HTTP length) and passes it with the begin; the window draws what it is told.
class TransferDisplay {
public:
    virtual ~TransferDisplay() = default;
    virtual void transferBegin(std::int32_t maximum, UnknownLength unknown) = 0;
    virtual void transferProgress(std::int32_t count) = 0;
    virtual void transferEnd() = 0;
};

}  // namespace orbitrove::ports
