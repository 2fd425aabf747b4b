#pragma once
// A whole run of orbitrove-update on parsed options: every catalogue named, one report each.
#include <ostream>

#include "update/cli/Options.h"

namespace orbitrove::update::cli {

enum ExitStatus { kAllCurrent = 0, kSomeFailed = 1, kUsageOrSettings = 2 };

// out receives the report lines (or JSON objects), err the errors and, when errIsTerminal,
// the progress bars. Returns the exit status.
int Run(const Options& options, std::ostream& out, std::ostream& err, bool errIsTerminal);

}  // namespace orbitrove::update::cli
