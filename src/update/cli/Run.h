#pragma once
// A whole run of orbitrove-update on parsed options: every catalogue named, one report each;
// or the status table, or the timer installed or removed.
#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "schedule/StartDelay.h"
#include "schedule/TimerFiles.h"
#include "update/cli/Notifier.h"
#include "update/cli/Options.h"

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
};

// out receives the report lines (or JSON objects), err the errors and, when errIsTerminal,
// the progress bars. Returns the exit status.
int Run(const Options& options, std::ostream& out, std::ostream& err, bool errIsTerminal,
        const RunServices& services = {});

}  // namespace orbitrove::update::cli
