#pragma once
// How often the updater runs on its own: the interval the user gives --install-timer, the same
// on every platform whatever then runs it (a systemd timer, a scheduled task).
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace orbitrove::schedule {

inline constexpr std::string_view kDefaultEvery = "6h";

// How long one scheduled run may take before it is stopped.
inline constexpr std::string_view kRunTimeout = "2h";

// EVERY as the user writes it: a whole number and a unit, "30min" (or "30m"), "6h", "1d".
// Only values that divide an hour or a day evenly, since the runs are counted from the start of
// the hour or the day (systemd's OnCalendar=, which keeps Persistent= for a run missed while the
// machine was off; the scheduled task's start at midnight): minutes that divide 60, hours that
// divide 24, or 1d. Nothing for anything else.
std::optional<std::chrono::minutes> ParseEvery(std::string_view text);
// The values ParseEvery takes, as a message lists them.
inline constexpr std::string_view kEveryExamples =
    "minutes that divide 60, hours that divide 24, or 1d: 15min, 30min, 1h, 2h, 3h, 4h, 6h, 8h, 12h, 1d";

// True for the intervals ParseEvery gives.
bool DividesHourOrDay(std::chrono::minutes every);

// "6h", "30min", "2d": how an interval is shown.
std::string EveryText(std::chrono::minutes every);

}  // namespace orbitrove::schedule
