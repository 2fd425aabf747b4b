#pragma once
// An update's report as a person reads it and as one JSON object for scripts.
#include <cstdint>
#include <string>

#include "update/Updater.h"

namespace orbitrove::update::cli {

// "1.4 MiB", "812 bytes".
std::string HumanSize(std::uint64_t bytes);

// One line, no line break: "comet.cat: updated, 1.4 MiB from https://...". What came from a
// server or the store is escaped (PrintSafe.h): the line is safe to print on a terminal.
std::string ReportLine(const UpdateReport& report);

// {"kind":...,"file":...,"outcome":...,"bytes":...,"source":...,"reason":...} on one line,
// valid UTF-8 whatever the strings held.
std::string ReportJson(const UpdateReport& report);

}  // namespace orbitrove::update::cli
