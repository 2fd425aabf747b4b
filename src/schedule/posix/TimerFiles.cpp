#include "schedule/posix/TimerFiles.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "fs/Files.h"
#include "fs/StagingFile.h"
#include "process/ChildProcess.h"

namespace orbitrove::schedule {

namespace stdfs = std::filesystem;
using std::chrono::minutes;

namespace {

constexpr minutes kHour{60};
constexpr minutes kDay{24 * 60};

// How many bytes follow a UTF-8 lead byte, and the range the first of them must be in (which
// refuses overlong forms, surrogates and code points past U+10FFFF); -1 for no lead byte.
int Utf8Continuations(unsigned char lead, unsigned char& low, unsigned char& high) {
    low = 0x80;
    high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf)
        return 1;
    if (lead >= 0xe0 && lead <= 0xef) {
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
        return 2;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
        return 3;
    }
    return -1;
}

// systemd reads unit files as UTF-8 and drops a line that is not, so a path that is not would
// leave the service without its ExecStart and the timer would never run the update.
bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i++]);
        if (lead < 0x80)
            continue;
        unsigned char low = 0, high = 0;
        const int more = Utf8Continuations(lead, low, high);
        if (more < 0 || text.size() - i < std::size_t(more))
            return false;
        for (int k = 0; k < more; ++k, ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte < (k == 0 ? low : 0x80) || byte > (k == 0 ? high : 0xbf))
                return false;
        }
    }
    return true;
}

// A path that can stand in a unit file and a crontab line: absolute, printable, on one line.
// systemd refuses quotes and backslashes in the name of the program it runs.
bool IsUsablePath(const std::string& path) {
    if (path.empty() || path.front() != '/')
        return false;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '\\')
            return false;
    return true;
}

// Why a path cannot be named in a unit file, or empty when it can.
std::string PathProblem(const std::string& path) {
    if (!IsUsablePath(path))
        return "it must be an absolute path without quotes, backslashes or control characters";
    if (!IsValidUtf8(path))
        return "it is not valid UTF-8, and systemd would ignore the line naming it";
    return {};
}

// systemd's quoting for the program of ExecStart: a double-quoted word with % doubled, since
// % starts a specifier ($ is taken literally in the program's name).
std::string SystemdQuoted(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '%')
            quoted += c;
        quoted += c;
    }
    return quoted + "\"";
}

// The shell's single quotes, and cron's % (a line break to cron) escaped.
// An argument after the program: systemd expands $ there too, so it is doubled as well.
std::string SystemdArgument(const std::string& text) {
    std::string quoted;
    for (char c : SystemdQuoted(text)) {
        if (c == '$')
            quoted += c;
        quoted += c;
    }
    return quoted;
}

std::string CronQuoted(const std::string& path) {
    std::string quoted = "'";
    for (char c : path) {
        if (c == '\'')
            quoted += "'\\''";
        else if (c == '%')
            quoted += "\\%";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string OnCalendar(minutes every) {
    if (every < kHour)
        return "*-*-* *:00/" + std::to_string(every.count()) + ":00";
    if (every < kDay)
        return "*-*-* 00/" + std::to_string(every / kHour) + ":00:00";
    return "*-*-01/" + std::to_string(every / kDay) + " 00:00:00";
}

// Writes a fresh temporary beside the unit, created exclusively and never through a link, and
// renames it over the unit: a name planted in the directory redirects nothing, and a unit file
// is never seen half-written. The one place that writes a unit.
bool WriteUnitFile(const stdfs::path& path, const std::string& text, std::string& error) {
    try {
        auto unit = orbitrove::fs::StagingFile::NewBeside(path.parent_path().string(), path.filename().string());
        unit.write(text);
        unit.commitTo(path.string());
        return true;
    } catch (const orbitrove::fs::FileError& e) {
        error = e.what();
        return false;
    }
}

stdfs::path UnitDirectory(const std::string& configHome) { return stdfs::path(configHome) / "systemd" / "user"; }

}  // namespace

std::string ServiceUnitText(const std::string& executable, const std::optional<std::string>& winePrefix) {
    return "[Unit]\n"
           "Description=Refresh SkyMap Pro's catalogues (Orbitrove)\n"
           "\n"
           "[Service]\n"
           "Type=oneshot\n"
           "# A hung run is stopped: longer than three catalogues' deadlines of 30 minutes each.\n"
           "TimeoutStartSec=" +
           std::string(kRunTimeout) +
           "\n"
           "ExecStart=" +
           SystemdQuoted(executable) + " " + std::string(kTimerArguments) +
           (winePrefix ? " --wine-prefix " + SystemdArgument(*winePrefix) : std::string()) + "\n";
}

std::string TimerUnitText(minutes every) {
    return "[Unit]\n"
           "Description=Refresh SkyMap Pro's catalogues every " +
           EveryText(every) +
           " (Orbitrove)\n"
           "\n"
           "[Timer]\n"
           "OnCalendar=" +
           OnCalendar(every) +
           "\n"
           "# A run missed while the machine was off or asleep happens at the next start.\n"
           "Persistent=true\n"
           "\n"
           "[Install]\n"
           "WantedBy=timers.target\n";
}

std::string CrontabLine(minutes every, const std::string& executable, const std::optional<std::string>& winePrefix) {
    std::string when;
    if (every < kHour)
        when = "*/" + std::to_string(every.count()) + " * * * *";
    else if (every < kDay)
        when = "0 */" + std::to_string(every / kHour) + " * * *";
    else
        when = "0 0 */" + std::to_string(every / kDay) + " * *";
    return when + " " + CronQuoted(executable) + " " + std::string(kTimerArguments) +
           (winePrefix ? " --wine-prefix " + CronQuoted(*winePrefix) : std::string());
}

TimerOutcome InstallTimer(const TimerPlan& plan, const CommandRunner& run) {
    TimerOutcome outcome;
    if (!IsUsablePath(plan.configHome)) {
        outcome.message = "Cannot install the timer: no usable configuration directory (set HOME or XDG_CONFIG_HOME).";
        return outcome;
    }
    if (const std::string problem = PathProblem(plan.executable); !problem.empty()) {
        outcome.message = "Cannot install the timer: a unit file cannot name the updater at \"" + plan.executable +
                          "\" (" + problem + ").";
        return outcome;
    }
    if (const std::string problem = plan.winePrefix ? PathProblem(*plan.winePrefix) : std::string(); !problem.empty()) {
        outcome.message = "Cannot install the timer: a unit file cannot name the Wine prefix \"" + *plan.winePrefix +
                          "\" (" + problem + ").";
        return outcome;
    }
    if (!DividesHourOrDay(plan.every)) {
        outcome.message = "Cannot install the timer: the interval must divide an hour or a day evenly (" +
                          std::string(kEveryExamples) + ").";
        return outcome;
    }
    const stdfs::path directory = UnitDirectory(plan.configHome);
    std::error_code code;
    stdfs::create_directories(directory, code);
    if (code) {
        outcome.message = "Cannot create " + directory.string() + ": " + code.message();
        return outcome;
    }
    const stdfs::path service = directory / kServiceName;
    const stdfs::path timer = directory / kTimerName;
    std::string error;
    if (!WriteUnitFile(service, ServiceUnitText(plan.executable, plan.winePrefix), error) ||
        !WriteUnitFile(timer, TimerUnitText(plan.every), error)) {
        outcome.message = error;
        return outcome;
    }
    outcome.ok = true;
    outcome.files = {service.string(), timer.string()};
    outcome.systemd = run({"systemctl", "--user", "daemon-reload"}) == 0 &&
                      run({"systemctl", "--user", "enable", "--now", std::string(kTimerName)}) == 0;
    if (outcome.systemd) {
        outcome.message = "Installed " + std::string(kTimerName) + ": orbitrove-update runs every " +
                          EveryText(plan.every) + ", and at the next start after a run was missed (" +
                          service.string() + ", " + timer.string() + ").";
    } else {
        outcome.message = "Wrote " + service.string() + " and " + timer.string() +
                          ", but systemctl --user could not enable the timer. To run the updater from cron instead, "
                          "add this line with crontab -e:\n" +
                          CrontabLine(plan.every, plan.executable, plan.winePrefix);
    }
    return outcome;
}

TimerOutcome RemoveTimer(const std::string& configHome, const CommandRunner& run) {
    TimerOutcome outcome;
    if (!IsUsablePath(configHome)) {
        outcome.message = "Cannot remove the timer: no usable configuration directory (set HOME or XDG_CONFIG_HOME).";
        return outcome;
    }
    const stdfs::path directory = UnitDirectory(configHome);
    const stdfs::path service = directory / kServiceName;
    const stdfs::path timer = directory / kTimerName;
    std::error_code code;
    const bool present = stdfs::exists(service, code) || stdfs::exists(timer, code);
    // Asked first, so the message can say what the removal did: the package's own timer
    // (in /usr/lib/systemd/user) is the one turned on when no files of ours are there.
    const bool wasOn = run({"systemctl", "--user", "--quiet", "is-enabled", std::string(kTimerName)}) == 0 ||
                       run({"systemctl", "--user", "--quiet", "is-active", std::string(kTimerName)}) == 0;
    outcome.systemd = run({"systemctl", "--user", "disable", "--now", std::string(kTimerName)}) == 0;
    // The link enable made, in case systemctl could not take it away.
    stdfs::remove(directory / "timers.target.wants" / kTimerName, code);
    for (const stdfs::path& file : {service, timer}) {
        if (stdfs::remove(file, code))
            outcome.files.push_back(file.string());
        if (code) {
            outcome.message = "Cannot remove " + file.string() + ": " + code.message();
            return outcome;
        }
    }
    if (present)
        run({"systemctl", "--user", "daemon-reload"});
    const std::string crontab = " If you had added the crontab line instead, remove it with crontab -e.";
    if (present)
        outcome.message = "Removed " + std::string(kTimerName) + " and " + std::string(kServiceName) + " from " +
                          directory.string() + "." + crontab;
    else if (wasOn && outcome.systemd)
        outcome.message = "Stopped and disabled " + std::string(kTimerName) +
                          ", the timer the package installs (its files stay): orbitrove-update no longer runs on "
                          "its own. systemctl --user enable --now " + std::string(kTimerName) + " turns it on again." +
                          crontab;
    else if (wasOn)
        outcome.message = "systemctl --user could not disable " + std::string(kTimerName) +
                          ", which is on: try systemctl --user disable --now " + std::string(kTimerName) + "." + crontab;
    else
        outcome.message = "No Orbitrove timer was installed in " + directory.string() + " or turned on." + crontab;
    outcome.ok = !wasOn || outcome.systemd || present;
    return outcome;
}

CommandRunner SystemCommandRunner(std::chrono::milliseconds deadline) {
    return [deadline](const std::vector<std::string>& argv) {
        const process::ChildResult result = process::RunChild({argv, std::nullopt, false}, {deadline});
        return result.end == process::ChildEnd::Exited ? result.exitCode : -1;
    };
}

std::string UserConfigHome() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.config";
    return {};
}

}  // namespace orbitrove::schedule
