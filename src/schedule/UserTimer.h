#pragma once
// Runs orbitrove-update regularly for the user who asks: one call for --install-timer and one
// for --remove-timer, whatever does the running on this platform (a systemd user timer on
// Linux, a Task Scheduler task on Windows).
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/Every.h"

namespace orbitrove::schedule {

// The arguments every scheduled run gets: the random start delay, and output only on errors.
inline constexpr std::string_view kTimerArguments = "--from-timer --quiet";

// Runs a command (argv[0] looked up on PATH); its exit status, or -1 when it could not be run.
using CommandRunner = std::function<int(const std::vector<std::string>& argv)>;

struct TimerOutcome {
    bool ok = false;                 // installed (or replaced), or gone after a removal
    bool systemd = false;            // systemctl --user took the change (Linux)
    std::vector<std::string> files;  // the unit files written or removed (Linux)
    std::string message;             // for the user: what was made or removed, or why not
};

struct TimerRequest {
    std::string executable;  // absolute path of orbitrove-update
    std::chrono::minutes every = std::chrono::hours(6);
    std::optional<std::string> winePrefix;  // passed on as --wine-prefix (Linux)
    CommandRunner commands;                 // empty: the system's (Linux's systemctl)
};

TimerOutcome InstallUserTimer(const TimerRequest& request);
TimerOutcome RemoveUserTimer(const CommandRunner& commands = {});

}  // namespace orbitrove::schedule
