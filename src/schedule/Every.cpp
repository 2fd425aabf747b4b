#include "schedule/Every.h"

namespace orbitrove::schedule {

using std::chrono::minutes;

namespace {

constexpr minutes kHour{60};
constexpr minutes kDay{24 * 60};

}  // namespace

// A calendar timer counts from the start of the hour or the day, so only a value that divides
// it gives even gaps (45min would run at :00 and :45, 7h after 7, 7, 7 and 3 hours). A true
// interval (OnUnitActiveSec=) would lose Persistent=, which works with OnCalendar= alone, and
// with it the run missed while the machine was off; so uneven values are refused.
bool DividesHourOrDay(minutes every) {
    if (every <= minutes::zero())
        return false;
    if (every < kHour)
        return kHour % every == minutes::zero();
    if (every < kDay)
        return every % kHour == minutes::zero() && kDay % every == minutes::zero();
    return every == kDay;
}

std::optional<minutes> ParseEvery(std::string_view text) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits == 0 || digits > 4)
        return std::nullopt;
    int count = 0;
    for (char c : text.substr(0, digits))
        count = count * 10 + (c - '0');
    const std::string_view unit = text.substr(digits);
    minutes every;
    if (unit == "min" || unit == "m")
        every = minutes(count);
    else if (unit == "h")
        every = kHour * count;
    else if (unit == "d")
        every = kDay * count;
    else
        return std::nullopt;
    if (!DividesHourOrDay(every))
        return std::nullopt;
    return every;
}

std::string EveryText(minutes every) {
    if (every < kHour)
        return std::to_string(every.count()) + "min";
    if (every < kDay)
        return std::to_string(every / kHour) + "h";
    return std::to_string(every / kDay) + "d";
}

}  // namespace orbitrove::schedule
