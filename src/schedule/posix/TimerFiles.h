#pragma once
// Runs orbitrove-update regularly on a Linux machine (UserTimer.h's calls there): a systemd
// user service and timer in the user's own configuration directory, enabled through
// systemctl --user when that works, else the crontab line to add by hand. Nothing is written
// outside that directory.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "schedule/UserTimer.h"

namespace orbitrove::schedule {

inline constexpr std::string_view kServiceName = "orbitrove-update.service";
inline constexpr std::string_view kTimerName = "orbitrove-update.timer";

// systemctl answers within seconds; a user manager that does not is given up on.
inline constexpr std::chrono::seconds kCommandDeadline{60};

// The real one: the command's own output is kept off the terminal; the outcome says what happened.
// A command past the deadline is killed with what it started and counts as not run (-1).
CommandRunner SystemCommandRunner(std::chrono::milliseconds deadline = kCommandDeadline);

struct TimerPlan {
    std::string configHome;  // absolute: $XDG_CONFIG_HOME or ~/.config (UserConfigHome)
    std::string executable;  // absolute path of orbitrove-update
    std::chrono::minutes every = std::chrono::hours(6);
    std::optional<std::string> winePrefix;  // absolute; passed on as --wine-prefix
};

TimerOutcome InstallTimer(const TimerPlan& plan, const CommandRunner& run);
TimerOutcome RemoveTimer(const std::string& configHome, const CommandRunner& run);

// The unit files' text.
std::string ServiceUnitText(const std::string& executable, const std::optional<std::string>& winePrefix = {});
std::string TimerUnitText(std::chrono::minutes every);
// The line for crontab -e that does what the timer does.
std::string CrontabLine(std::chrono::minutes every, const std::string& executable,
                        const std::optional<std::string>& winePrefix = {});
// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; empty when neither is set.
std::string UserConfigHome();

}  // namespace orbitrove::schedule
