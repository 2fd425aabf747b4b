#pragma once
// Times as a person reads them. DisplayTime.cpp (Linux) keeps UTC in ISO 8601, the form of the
// logs and the JSON; windows/DisplayTime.cpp gives local time with its offset, as the taskbar's
// clock reads.
#include <chrono>
#include <optional>
#include <string>

#include "schedule/Policy.h"

namespace orbitrove::schedule {

// The offset from UTC of local time at that moment; nothing where times are shown in UTC.
std::optional<std::chrono::minutes> DisplayOffset(TimePoint time);

// "2026-12-17T18:19:58Z" in UTC, or "2026-12-17 19:19 (UTC+01:00)" with an offset.
std::string DisplayTime(TimePoint time);
std::string DisplayTime(TimePoint time, std::optional<std::chrono::minutes> offset);

// For a table: "Dec 17 19:19" within the year of now, else "2025-12-17", in the zone DisplayOffset
// names; and the line that says which zone that is ("Times are UTC.").
std::string ShortDisplayTime(TimePoint time, TimePoint now, std::optional<std::chrono::minutes> offset);
std::string DisplayZoneNote(std::optional<std::chrono::minutes> offset);

}  // namespace orbitrove::schedule
