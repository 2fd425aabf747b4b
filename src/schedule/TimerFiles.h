#pragma once
// Runs orbitrove-update regularly on the user's machine: a systemd user service and timer in
// the user's own configuration directory, enabled through systemctl --user when that works,
// else the crontab line to add by hand. Nothing is written outside that directory.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitrove::schedule {

inline constexpr std::string_view kDefaultEvery = "6h";
inline constexpr std::string_view kServiceName = "orbitrove-update.service";
inline constexpr std::string_view kTimerName = "orbitrove-update.timer";

// How long one timer run may take before systemd stops it.
inline constexpr std::string_view kRunTimeout = "2h";

// EVERY as the user writes it: a whole number and a unit, "30min" (or "30m"), "6h", "1d".
// Only values that divide an hour or a day evenly, since the timer counts from the start of
// the hour or the day and keeps Persistent= for a run missed while the machine was off: minutes
// that divide 60, hours that divide 24, or 1d. Nothing for anything else.
std::optional<std::chrono::minutes> ParseEvery(std::string_view text);
// The values ParseEvery takes, as a message lists them.
inline constexpr std::string_view kEveryExamples =
    "minutes that divide 60, hours that divide 24, or 1d: 15min, 30min, 1h, 2h, 3h, 4h, 6h, 8h, 12h, 1d";

// Runs a command (argv[0] looked up on PATH); its exit status, or -1 when it could not be run.
using CommandRunner = std::function<int(const std::vector<std::string>& argv)>;
// The real one: the command's own output is kept off the terminal; the outcome says what happened.
CommandRunner SystemCommandRunner();

struct TimerPlan {
    std::string configHome;  // absolute: $XDG_CONFIG_HOME or ~/.config (UserConfigHome)
    std::string executable;  // absolute path of orbitrove-update
    std::chrono::minutes every = std::chrono::hours(6);
    std::optional<std::string> winePrefix;  // absolute; passed on as --wine-prefix
};

struct TimerOutcome {
    bool ok = false;                 // the files were written (install) or are gone (remove)
    bool systemd = false;            // systemctl --user took the change
    std::vector<std::string> files;  // the unit files written or removed
    std::string message;             // for the user; with the crontab line when systemctl did not work
};

TimerOutcome InstallTimer(const TimerPlan& plan, const CommandRunner& run);
TimerOutcome RemoveTimer(const std::string& configHome, const CommandRunner& run);

// The unit files' text.
std::string ServiceUnitText(const std::string& executable, const std::optional<std::string>& winePrefix = {});
std::string TimerUnitText(std::chrono::minutes every);
// The line for crontab -e that does what the timer does.
std::string CrontabLine(std::chrono::minutes every, const std::string& executable,
                        const std::optional<std::string>& winePrefix = {});
// "6h", "30min", "2d": how an interval is shown.
std::string EveryText(std::chrono::minutes every);

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; empty when neither is set.
std::string UserConfigHome();

}  // namespace orbitrove::schedule
