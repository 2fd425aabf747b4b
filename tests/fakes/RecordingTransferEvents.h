#pragma once
// Transfer events for tests: a transcript such as "begin 0", "work 8192", "end".
#include <string>
#include <vector>

#include "ports/TransferEvents.h"

namespace orbitrove::testing {

class RecordingTransferEvents : public ports::TransferEvents {
public:
    void workBegin(std::int32_t maximum) override { events.push_back("begin " + std::to_string(maximum)); }
    void work(std::int32_t count) override { events.push_back("work " + std::to_string(count)); lastCount = count; }
    void workEnd() override { events.push_back("end"); }

    std::vector<std::string> events;
    std::int32_t lastCount = 0;
};

}  // namespace orbitrove::testing
