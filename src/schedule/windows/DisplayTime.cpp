// Windows shows local time, with the offset (daylight saving time included) of that moment.
#include "schedule/DisplayTime.h"

#include <ctime>

namespace orbitrove::schedule {

std::optional<std::chrono::minutes> DisplayOffset(TimePoint time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    if (localtime_s(&local, &seconds) != 0)
        return std::chrono::minutes(0);
    // The local calendar time read back as if it were UTC lies the offset away from the moment.
    const std::time_t asUtc = _mkgmtime(&local);
    if (asUtc == -1)
        return std::chrono::minutes(0);
    return std::chrono::duration_cast<std::chrono::minutes>(std::chrono::seconds(asUtc - seconds));
}

}  // namespace orbitrove::schedule
