#pragma once
// The --status table: one row per catalogue with what a person asks first: how big, how many
// objects, when it last succeeded, when it is due again, and what went wrong last.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "schedule/Policy.h"

namespace orbitrove::schedule {

struct StatusRow {
    std::string file;                      // "comet.cat"
    std::optional<std::uint64_t> size;     // bytes; none when the file is missing
    std::optional<std::uint64_t> objects;  // counted at the last update; none when unknown
    std::string unit;                      // what objects counts: "comets", "element sets", "orbits"
    std::optional<TimePoint> lastSuccess;
    std::optional<TimePoint> nextDue;      // none, or not after now: due now
    std::string lastError;                 // empty when the last attempt went well
    // Set when the source has failed on more than one run in a row: the first of those failures.
    std::optional<TimePoint> failingSince;
};

// Aligned columns under a heading line, each line ending in "\n", within 80 columns for the
// catalogues' own names and units; the last column is not padded, so lines carry no trailing
// blanks. Times are short ("Dec 17 19:19") in the zone DisplayTime.h shows, named on a line
// below; then each last error on a line of its own, under "Last errors:". Text from the store
// or a server is escaped (PrintSafe.h); an error of a source failing since earlier runs ends in
// "; failing for 3 days".
std::string FormatStatusTable(const std::vector<StatusRow>& rows, TimePoint now);
// The same with the zone given: an offset from UTC, or nothing for UTC.
std::string FormatStatusTable(const std::vector<StatusRow>& rows, TimePoint now,
                              std::optional<std::chrono::minutes> offset);

// "8 812": thousands apart, as the updater's lines show counts.
std::string GroupThousands(std::uint64_t value);
// "40 minutes", "5 hours", "3 days": the largest whole unit, at least one minute.
std::string HowLong(std::chrono::seconds duration);
// "512 B", "14.2 KiB", "241.6 MiB", "1.3 GiB".
std::string HumanSize(std::uint64_t bytes);

}  // namespace orbitrove::schedule
