// Linux shows UTC, as its logs, its JSON and its systemd timer do.
#include "schedule/DisplayTime.h"

namespace orbitrove::schedule {

std::optional<std::chrono::minutes> DisplayOffset(TimePoint) { return std::nullopt; }

}  // namespace orbitrove::schedule
