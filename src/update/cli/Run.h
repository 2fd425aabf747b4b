#pragma once
// A whole run of orbitrove-update on parsed options: every catalogue named, one report each;
// or the status table, or the timer installed or removed.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "schedule/Policy.h"
#include "schedule/StartDelay.h"
#include "schedule/UserTimer.h"
#include "update/cli/Notifier.h"
#include "settings/Stores.h"
#include "update/cli/Options.h"
#include "update/cli/ProgressBar.h"

namespace orbitrove::update::cli {

enum ExitStatus { kAllCurrent = 0, kSomeFailed = 1, kUsageOrSettings = 2 };

// What a run reaches outside the process, replaced by tests. Empty members: the real ones.
struct RunServices {
    schedule::CommandRunner commands;  // systemctl, for the timer
    schedule::RandomSeconds random;    // the timer run's start delay ...
    schedule::Sleep sleep;             // ... and how it is slept
    std::string executable;            // this program's absolute path, which the timer runs
    std::shared_ptr<NotificationSender> notifier;  // the desktop's
    // How long to wait for another run's lock; the default allows every catalogue its deadline.
    std::optional<std::chrono::milliseconds> lockWait;
    TerminalTraits terminal;  // the console the progress bars are drawn on
};

// What main builds once and every step of a run reads: the stores (with the Wine prefix
// chosen) and the clock that says "now". The network limits are read from those stores.
struct RunContext {
    settings::StoreLocations locations;
    std::function<schedule::TimePoint()> now;  // empty: the system clock
};

// out receives the report lines (or JSON objects), err the errors and, when errIsTerminal,
// the progress bars. Returns the exit status.
int Run(const Options& options, const RunContext& context, std::ostream& out, std::ostream& err, bool errIsTerminal,
        const RunServices& services = {});

}  // namespace orbitrove::update::cli
