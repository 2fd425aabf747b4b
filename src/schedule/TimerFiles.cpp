#include "schedule/TimerFiles.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

extern char** environ;

namespace orbitrove::schedule {

namespace fs = std::filesystem;
using std::chrono::minutes;

namespace {

constexpr minutes kHour{60};
constexpr minutes kDay{24 * 60};

// The arguments the timer's runs get: the random start delay, and output only on errors.
constexpr std::string_view kTimerArguments = "--from-timer --quiet";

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

bool Representable(minutes every) {
    if (every <= minutes::zero())
        return false;
    if (every < kHour)
        return true;
    if (every < kDay)
        return every % kHour == minutes::zero();
    return every % kDay == minutes::zero() && every / kDay <= 31;
}

// Writes beside the target and renames over it, so a unit file is never seen half-written.
bool WriteFileAtomically(const fs::path& path, const std::string& text, std::string& error) {
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            error = "Cannot write " + temporary.string();
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code code;
    fs::rename(temporary, path, code);
    if (code) {
        error = "Cannot write " + path.string() + ": " + code.message();
        fs::remove(temporary, code);
        return false;
    }
    return true;
}

fs::path UnitDirectory(const std::string& configHome) { return fs::path(configHome) / "systemd" / "user"; }

}  // namespace

std::optional<minutes> ParseEvery(std::string_view text) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits == 0 || digits > 4)
        return std::nullopt;
    int count = 0;
    for (char c : text.substr(0, digits))
        count = count * 10 + (c - '0');
    const std::string_view unit = text.substr(digits);
    minutes every;
    if (unit == "min" || unit == "m")
        every = minutes(count);
    else if (unit == "h")
        every = kHour * count;
    else if (unit == "d")
        every = kDay * count;
    else
        return std::nullopt;
    if (!Representable(every))
        return std::nullopt;
    return every;
}

std::string EveryText(minutes every) {
    if (every < kHour)
        return std::to_string(every.count()) + "min";
    if (every < kDay)
        return std::to_string(every / kHour) + "h";
    return std::to_string(every / kDay) + "d";
}

std::string ServiceUnitText(const std::string& executable, const std::optional<std::string>& winePrefix) {
    return "[Unit]\n"
           "Description=Refresh SkyMap Pro's catalogues (Orbitrove)\n"
           "\n"
           "[Service]\n"
           "Type=oneshot\n"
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
    if (!IsUsablePath(plan.executable)) {
        outcome.message = "Cannot install the timer: a unit file cannot name the updater at \"" + plan.executable +
                          "\" (it must be an absolute path without quotes, backslashes or control characters).";
        return outcome;
    }
    if (plan.winePrefix && !IsUsablePath(*plan.winePrefix)) {
        outcome.message = "Cannot install the timer: a unit file cannot name the Wine prefix \"" + *plan.winePrefix +
                          "\" (it must be an absolute path without quotes, backslashes or control characters).";
        return outcome;
    }
    if (!Representable(plan.every)) {
        outcome.message = "Cannot install the timer: the interval must be minutes under an hour, hours under a day, "
                          "or whole days up to 31.";
        return outcome;
    }
    const fs::path directory = UnitDirectory(plan.configHome);
    std::error_code code;
    fs::create_directories(directory, code);
    if (code) {
        outcome.message = "Cannot create " + directory.string() + ": " + code.message();
        return outcome;
    }
    const fs::path service = directory / kServiceName;
    const fs::path timer = directory / kTimerName;
    std::string error;
    if (!WriteFileAtomically(service, ServiceUnitText(plan.executable, plan.winePrefix), error) ||
        !WriteFileAtomically(timer, TimerUnitText(plan.every), error)) {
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
    const fs::path directory = UnitDirectory(configHome);
    const fs::path service = directory / kServiceName;
    const fs::path timer = directory / kTimerName;
    std::error_code code;
    const bool present = fs::exists(service, code) || fs::exists(timer, code);
    outcome.systemd = run({"systemctl", "--user", "disable", "--now", std::string(kTimerName)}) == 0;
    // The link enable made, in case systemctl could not take it away.
    fs::remove(directory / "timers.target.wants" / kTimerName, code);
    for (const fs::path& file : {service, timer}) {
        if (fs::remove(file, code))
            outcome.files.push_back(file.string());
        if (code) {
            outcome.message = "Cannot remove " + file.string() + ": " + code.message();
            return outcome;
        }
    }
    if (present)
        run({"systemctl", "--user", "daemon-reload"});
    outcome.ok = true;
    outcome.message = present ? "Removed " + std::string(kTimerName) + " and " + std::string(kServiceName) +
                                    ". If you had added the crontab line instead, remove it with crontab -e."
                              : "No Orbitrove timer was installed in " + directory.string() +
                                    ". If you had added the crontab line, remove it with crontab -e.";
    return outcome;
}

CommandRunner SystemCommandRunner() {
    return [](const std::vector<std::string>& argv) {
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return -1;
        int status = 0;
        while (waitpid(child, &status, 0) < 0)
            if (errno != EINTR)
                return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
