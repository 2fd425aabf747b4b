/*
 * Exercises the systemd user timer from interval text to unit files and back to removal.
 * InstallTimer checks its request, writes a service and a timer unit below the given config
 * directory, then drives systemctl through the runner passed to it; when that cannot be run, its
 * message offers a crontab line instead. FakeRunner stands in for systemctl, so the tests see the
 * exact commands and choose their exit statuses, while the files are real ones in a temporary
 * directory. The text builders, the interval parser, the config directory lookup and the real
 * runner are also tested directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fs/Files.h"
#include "schedule/posix/TimerFiles.h"

namespace timer_files_test {

using namespace orbitrove::schedule;
namespace stdfs = std::filesystem;
using std::chrono::hours;
using std::chrono::minutes;

// A file that cannot be opened gives an empty string and no error, so a missing unit shows up as a
// failed comparison in the calling test.
std::string Read(const stdfs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Records the commands and answers them: with the status given for the command's line, else
// with a fixed one.
struct FakeRunner {
    // Zero means success, and -1 is what the real runner returns for a command that could not be
    // started.
    int status = 0;
    // Keyed by the whole command line with single spaces between the arguments, for example
    // "systemctl --user daemon-reload".
    std::map<std::string, int> answers;
    std::vector<std::string> commands;
    // The returned function holds a pointer to this object, so the FakeRunner must outlive it and
    // stay where it is.
    CommandRunner runner() {
        return [this](const std::vector<std::string>& argv) {
            std::string line;
            for (const std::string& arg : argv)
                line += (line.empty() ? "" : " ") + arg;
            // Recorded before the answer is looked up, so commands that are made to fail are
            // listed too.
            commands.push_back(line);
            const auto answer = answers.find(line);
            return answer == answers.end() ? status : answer->second;
        };
    }
};

class TimerFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directories; the removal that follows clears what an aborted run with the same id left
        // behind.
        root_ = stdfs::path(::testing::TempDir()) / ("timer_files_" + std::to_string(getpid()));
        stdfs::remove_all(root_);
        configHome_ = root_ / "config";
        stdfs::create_directories(configHome_);
        // A real program to point the service at, with a space in its path.
        executable_ = root_ / "bin dir" / "orbitrove-update";
        stdfs::create_directories(executable_.parent_path());
        // The temporary stream is closed at the end of this statement, so the script is complete
        // before its mode is set.
        std::ofstream(executable_) << "#!/bin/sh\nexit 0\n";
        // This replaces the mode with 0700. The execute bit matters to systemd-analyze, which
        // checks that the program in ExecStart can be run.
        stdfs::permissions(executable_, stdfs::perms::owner_all);
    }
    void TearDown() override { stdfs::remove_all(root_); }

    stdfs::path unitDir() const { return configHome_ / "systemd" / "user"; }

    // Paths come back relative to the root and sorted, so a test can compare the complete set and
    // notice a stray file as well as a missing one. Directories are left out, so empty ones that
    // remain after a removal do not count, but a dangling link is still listed.
    std::set<std::string> filesUnderRoot() const {
        std::set<std::string> files;
        for (const auto& entry : stdfs::recursive_directory_iterator(root_))
            if (!entry.is_directory())
                files.insert(stdfs::relative(entry.path(), root_).string());
        return files;
    }

    stdfs::path root_, configHome_, executable_;
};

TEST_F(TimerFilesTest, InstallWritesTheUnitsIntoTheConfigDirectoryAndEnablesTheTimer) {
    FakeRunner systemctl;
    // The request holds the config directory, the program, the interval and an optional Wine
    // prefix; without a prefix the command line gets no --wine-prefix argument.
    const TimerOutcome outcome = InstallTimer({configHome_.string(), executable_.string(), hours(6), std::nullopt}, systemctl.runner());
    EXPECT_TRUE(outcome.ok);
    EXPECT_TRUE(outcome.systemd);
    // The order matters: systemd has to reload its unit files before it can enable a timer that
    // was only just written.
    EXPECT_EQ(systemctl.commands, (std::vector<std::string>{"systemctl --user daemon-reload",
                                                            "systemctl --user enable --now orbitrove-update.timer"}));
    EXPECT_EQ(filesUnderRoot(), (std::set<std::string>{"bin dir/orbitrove-update",
                                                        "config/systemd/user/orbitrove-update.service",
                                                        "config/systemd/user/orbitrove-update.timer"}));
    // The whole file is compared, so any change to the template has to be repeated here. For a
    // oneshot service the run itself counts as starting, which is why TimeoutStartSec limits all
    // of it. The quotes in ExecStart keep "bin dir" from splitting the path into two words.
    EXPECT_EQ(Read(unitDir() / "orbitrove-update.service"),
              "[Unit]\nDescription=Refresh SkyMap Pro's catalogues (Orbitrove)\n\n[Service]\nType=oneshot\n"
              "# A hung run is stopped: longer than three catalogues' deadlines of 30 minutes each.\n"
              "TimeoutStartSec=2h\n"
              "ExecStart=\"" + executable_.string() + "\" --from-timer --quiet\n");
    const std::string timer = Read(unitDir() / "orbitrove-update.timer");
    // Counting from hour 0 in steps of 6 gives runs at 00:00, 06:00, 12:00 and 18:00.
    EXPECT_NE(timer.find("\nOnCalendar=*-*-* 00/6:00:00\n"), std::string::npos) << timer;
    // With Persistent, a run missed while the timer was inactive is made up for when it starts
    // again.
    EXPECT_NE(timer.find("\nPersistent=true\n"), std::string::npos) << timer;
    EXPECT_NE(timer.find("\n[Install]\nWantedBy=timers.target\n"), std::string::npos) << timer;
    EXPECT_EQ(outcome.message.find("Installed orbitrove-update.timer: orbitrove-update runs every 6h"), 0u) << outcome.message;
}

// The files pass systemd's own check, which also finds the program through the quoting.
TEST_F(TimerFilesTest, SystemdAcceptsTheUnitFiles) {
    if (::access("/usr/bin/systemd-analyze", X_OK) != 0)
        GTEST_SKIP() << "systemd-analyze is not installed";
    // The directory name holds what systemd treats specially: a percent sign starts a specifier, a
    // dollar sign a variable, and a space ends a word. The same directory serves as the Wine
    // prefix below, so both the program and an argument are covered.
    const stdfs::path odd = root_ / "100% $HOME" / "orbitrove-update";
    stdfs::create_directories(odd.parent_path());
    stdfs::copy_file(executable_, odd);
    // One interval for each calendar form: steps within the hour, within the day, and whole days.
    // Each round overwrites the units of the one before.
    for (minutes every : {minutes(30), minutes(hours(6)), minutes(hours(24))}) {
        FakeRunner systemctl;
        ASSERT_TRUE(
            InstallTimer({configHome_.string(), odd.string(), every, (root_ / "100% $HOME").string()}, systemctl.runner())
                .ok);
        // The check runs inside the unit directory so that the two units are found by relative
        // name, and its output is kept there for the failure message.
        const std::string command = "cd '" + unitDir().string() +
                                    "' && /usr/bin/systemd-analyze verify ./orbitrove-update.service "
                                    "./orbitrove-update.timer > verify.out 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << EveryText(every) << ": " << Read(unitDir() / "verify.out");
        stdfs::remove(unitDir() / "verify.out");
    }
}

TEST_F(TimerFilesTest, WithoutSystemdTheCrontabLineIsGiven) {
    FakeRunner systemctl;
    // With -1 for every command, systemctl looks as if it were not there at all.
    systemctl.status = -1;
    const TimerOutcome outcome = InstallTimer({configHome_.string(), executable_.string(), hours(6), std::nullopt}, systemctl.runner());
    // Falling back to cron is a success with systemd false, not an error; the user finishes the
    // job with the line in the message.
    EXPECT_TRUE(outcome.ok);
    EXPECT_FALSE(outcome.systemd);
    EXPECT_EQ(systemctl.commands.size(), 1u);  // daemon-reload failed: no enable attempted
    // Minute 0 of every sixth hour gives the same four times a day as the systemd calendar for 6
    // hours.
    const std::string line = "0 */6 * * * '" + executable_.string() + "' --from-timer --quiet";
    EXPECT_NE(outcome.message.find("add this line with crontab -e:\n" + line), std::string::npos) << outcome.message;
}

TEST_F(TimerFilesTest, RemoveUndoesTheInstall) {
    FakeRunner systemctl;
    ASSERT_TRUE(InstallTimer({configHome_.string(), executable_.string(), hours(6), std::nullopt}, systemctl.runner()).ok);
    // The fake runs nothing, so the link that a real "systemctl enable" creates is made by hand
    // here.
    stdfs::create_directories(unitDir() / "timers.target.wants");
    stdfs::create_symlink(unitDir() / "orbitrove-update.timer", unitDir() / "timers.target.wants" / "orbitrove-update.timer");
    // Forget the installation's commands, so that the comparison below sees the removal's alone.
    systemctl.commands.clear();

    const TimerOutcome outcome = RemoveTimer(configHome_.string(), systemctl.runner());
    EXPECT_TRUE(outcome.ok);
    // The fake answers 0 to is-enabled, which settles that the timer is on, so is-active is not
    // asked. The reload comes last, after the disable.
    EXPECT_EQ(systemctl.commands, (std::vector<std::string>{"systemctl --user --quiet is-enabled orbitrove-update.timer",
                                                            "systemctl --user disable --now orbitrove-update.timer",
                                                            "systemctl --user daemon-reload"}));
    // The link in timers.target.wants must be gone as well, since a dangling one would be listed
    // here.
    EXPECT_EQ(filesUnderRoot(), std::set<std::string>{"bin dir/orbitrove-update"});
    // Only the two units are reported; the removed link is not counted.
    EXPECT_EQ(outcome.files.size(), 2u);
    EXPECT_EQ(outcome.message, "Removed orbitrove-update.timer and orbitrove-update.service from " + unitDir().string() +
                                   ". If you had added the crontab line instead, remove it with crontab -e.");
}

// Without units of its own the removal may still turn off the timer the package ships: it
// says which of the two it did, or that there was nothing to do.
TEST_F(TimerFilesTest, RemoveSaysWhatItDidWithThePackagedTimer) {
    const std::string enabled = "systemctl --user --quiet is-enabled orbitrove-update.timer";
    const std::string active = "systemctl --user --quiet is-active orbitrove-update.timer";
    const std::string disable = "systemctl --user disable --now orbitrove-update.timer";
    // The field named others is the status for every command that answers does not list. A timer
    // counts as on when is-enabled or, failing that, is-active returns 0. In the "off" case both
    // say no (1, then 3), so nothing is disabled and that is still a success. Only a timer that is
    // on and cannot be disabled makes the removal fail.
    const struct {
        const char* name;
        std::map<std::string, int> answers;
        int others;
        bool ok;
        std::string message;
    } cases[] = {
        {"enabled", {{enabled, 0}}, 0, true, "Stopped and disabled orbitrove-update.timer, the timer the package installs"},
        {"started by hand", {{enabled, 1}, {active, 0}}, 0, true, "Stopped and disabled orbitrove-update.timer"},
        {"off", {{enabled, 1}, {active, 3}}, 0, true, "No Orbitrove timer was installed in " + unitDir().string() + " or turned on."},
        {"no systemctl", {}, -1, true, "No Orbitrove timer was installed in "},
        {"on, and systemctl refuses", {{enabled, 0}, {disable, 1}}, 0, false, "systemctl --user could not disable orbitrove-update.timer"},
    };
    for (const auto& c : cases) {
        FakeRunner systemctl;
        systemctl.answers = c.answers;
        systemctl.status = c.others;
        const TimerOutcome outcome = RemoveTimer(configHome_.string(), systemctl.runner());
        EXPECT_EQ(outcome.ok, c.ok) << c.name;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; several cases give just the beginning of the message.
        EXPECT_EQ(outcome.message.rfind(c.message, 0), 0u) << c.name << ": " << outcome.message;
        EXPECT_TRUE(outcome.files.empty()) << c.name;
    }
}

// Names planted in the unit directory redirect nothing: not a link at the temporary name an
// earlier version wrote through, nor one at the unit's own name, nor a hard link there.
TEST_F(TimerFilesTest, PlantedLinksInTheUnitDirectoryAreNotWrittenThrough) {
    stdfs::create_directories(unitDir());
    const stdfs::path victim = root_ / "victim";
    std::ofstream(victim) << "keep\n";
    stdfs::create_symlink(victim, unitDir() / "orbitrove-update.service.tmp");
    stdfs::create_symlink(victim, unitDir() / "orbitrove-update.timer.tmp");
    stdfs::create_symlink(victim, unitDir() / "orbitrove-update.timer");
    // A hard link is the same file under a second name, so opening the unit's name and truncating
    // it would empty the victim. The installer has to put a new file in place of the name instead
    // of writing into the old one.
    stdfs::create_hard_link(victim, unitDir() / "orbitrove-update.service");

    FakeRunner systemctl;
    const TimerOutcome outcome = InstallTimer({configHome_.string(), executable_.string(), hours(6), std::nullopt}, systemctl.runner());
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(Read(victim), "keep\n");
    // symlink_status does not follow links, so a link left at the timer's name would be seen as a
    // link and not as the regular file it points to.
    for (const char* unit : {"orbitrove-update.service", "orbitrove-update.timer"})
        EXPECT_TRUE(stdfs::is_regular_file(stdfs::symlink_status(unitDir() / unit))) << unit;
    EXPECT_NE(Read(unitDir() / "orbitrove-update.service").find("ExecStart="), std::string::npos);
    // Nothing else is left beside the units: the planted links stay, no temporary remains.
    std::set<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(unitDir()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"orbitrove-update.service", "orbitrove-update.service.tmp",
                                            "orbitrove-update.timer", "orbitrove-update.timer.tmp"}));
}

// systemd drops a unit line that is not UTF-8, so such a path would leave a timer that never
// runs the update: refused with the reason, and nothing is written.
TEST(TimerText, RefusesPathsThatAreNotUtf8) {
    // The test itself never creates this directory; accepted cases do so through InstallTimer.
    const stdfs::path home = stdfs::path(::testing::TempDir()) / ("timer_utf8_" + std::to_string(getpid()));
    // The refused sequences are more than stray bytes. C0 AF would decode to a slash (2F) in two
    // bytes where one is enough, ED A0 80 to the surrogate U+D800, and F4 90 80 80 to U+110000,
    // one past the last code point. The last two rows are well-formed, U+00E9 and U+1F6F0, and
    // must be accepted.
    const struct {
        const char* name;
        std::string path;
        bool ok;
    } cases[] = {
        {"latin-1 byte", "/opt/caf\xe9/orbitrove-update", false},
        {"lone continuation byte", "/opt/\x80/orbitrove-update", false},
        {"cut-short sequence at the end", "/opt/orbitrove-update\xc3", false},
        {"overlong slash", "/opt/\xc0\xaf/orbitrove-update", false},
        {"surrogate", "/opt/\xed\xa0\x80/orbitrove-update", false},
        {"past U+10FFFF", "/opt/\xf4\x90\x80\x80/orbitrove-update", false},
        {"two-byte UTF-8", "/opt/caf\xc3\xa9/orbitrove-update", true},
        {"four-byte UTF-8", "/opt/\xf0\x9f\x9b\xb0/orbitrove-update", true},
    };
    for (const auto& c : cases) {
        FakeRunner systemctl;
        const TimerOutcome program = InstallTimer({home.string(), c.path, hours(6), std::nullopt}, systemctl.runner());
        EXPECT_EQ(program.ok, c.ok) << c.name << ": " << program.message;
        // The same path goes in again as the Wine prefix, with a plain program path, so that each
        // argument is shown to be checked by itself.
        const TimerOutcome prefix =
            InstallTimer({home.string(), "/usr/bin/orbitrove-update", hours(6), c.path}, systemctl.runner());
        EXPECT_EQ(prefix.ok, c.ok) << c.name << ": " << prefix.message;
        if (!c.ok) {
            EXPECT_NE(program.message.find("the updater at"), std::string::npos) << program.message;
            EXPECT_NE(program.message.find("is not valid UTF-8"), std::string::npos) << program.message;
            EXPECT_NE(prefix.message.find("the Wine prefix"), std::string::npos) << prefix.message;
            // The refusal has to come before the first command, not after a reload.
            EXPECT_TRUE(systemctl.commands.empty()) << c.name;
        }
        // Accepted cases have written units here; clearing them lets the next case start from
        // nothing.
        stdfs::remove_all(home);
    }
}

// The path goes into a unit file and a shell line: it must stay one literal word in both.
TEST(TimerText, QuotesThePathForSystemdAndCron) {
    // For systemd a percent sign is doubled, while the dollar sign in the program's path stays as
    // it is.
    const std::string service = ServiceUnitText("/opt/orbit rove 100%/$HOME/orbitrove-update");
    EXPECT_EQ(service.substr(service.find("ExecStart=")),
              "ExecStart=\"/opt/orbit rove 100%%/$HOME/orbitrove-update\" --from-timer --quiet\n");
    // Cron reads a bare percent sign as a line break, so it becomes \%, even inside the quotes. A
    // single quote cannot be escaped within single quotes, so it's closed, written as \' and
    // opened again: it's becomes it'\''s.
    EXPECT_EQ(CrontabLine(hours(6), "/opt/it's 100%/$HOME/orbitrove-update"),
              "0 */6 * * * '/opt/it'\\''s 100\\%/$HOME/orbitrove-update' --from-timer --quiet");
    // Arguments, unlike the program, have $ expanded by systemd.
    const std::string withPrefix = ServiceUnitText("/usr/bin/orbitrove-update", "/home/u/100% $HOME/.wine");
    EXPECT_EQ(withPrefix.substr(withPrefix.find("ExecStart=")),
              "ExecStart=\"/usr/bin/orbitrove-update\" --from-timer --quiet --wine-prefix \"/home/u/100%% $$HOME/.wine\"\n");
    // No doubling of the dollar sign here: the single quotes already keep the shell from expanding
    // it.
    EXPECT_EQ(CrontabLine(hours(6), "/usr/bin/orbitrove-update", "/home/u/100% $HOME/.wine"),
              "0 */6 * * * '/usr/bin/orbitrove-update' --from-timer --quiet --wine-prefix '/home/u/100\\% $HOME/.wine'");
}

TEST(TimerText, RefusesPathsAndPlacesThatCannotBeWrittenSafely) {
    // One runner serves all the attempts, so the final check covers every one of them.
    FakeRunner systemctl;
    const stdfs::path home = stdfs::path(::testing::TempDir()) / ("timer_refuse_" + std::to_string(getpid()));
    // A line break would start a directive of its own in the unit, and a quote would end the
    // quoted word and add arguments. A backslash, a relative path and an empty one are refused as
    // well.
    for (const std::string executable : {"/opt/a\nExecStartPre=/bin/evil", "/opt/a\" \"--b/orbitrove-update",
                                         "/opt/a\\x/orbitrove-update", "relative/orbitrove-update", ""}) {
        const TimerOutcome outcome = InstallTimer({home.string(), executable, hours(6), std::nullopt}, systemctl.runner());
        EXPECT_FALSE(outcome.ok) << executable;
    }
    EXPECT_FALSE(InstallTimer({"relative", "/usr/bin/orbitrove-update", hours(6), std::nullopt}, systemctl.runner()).ok);
    EXPECT_FALSE(
        InstallTimer({home.string(), "/usr/bin/orbitrove-update", hours(6), "/p\nExecStartPre=/bin/evil"}, systemctl.runner())
            .ok);
    // 90 minutes fits into a day 16 times, yet it is refused: above one hour the interval has to
    // be a whole number of hours.
    EXPECT_FALSE(InstallTimer({home.string(), "/usr/bin/orbitrove-update", minutes(90), std::nullopt}, systemctl.runner()).ok);
    // All checks come before the first write, so not even the directory may have been created.
    EXPECT_FALSE(stdfs::exists(home));
    EXPECT_TRUE(systemctl.commands.empty());
}

// The package ships the units for /usr/bin as static files: they must say what --install-timer
// writes for the default interval, or the two ways of turning the timer on would differ.
TEST(TimerText, PackagedUnitsMatchTheInstalledOnes) {
    // A packaged file that is missing reads as empty text and fails the comparison.
    const stdfs::path packaged = stdfs::path(ORBITROVE_SOURCE_DIR) / "packaging" / "systemd";
    EXPECT_EQ(Read(packaged / "orbitrove-update.service"), ServiceUnitText("/usr/bin/orbitrove-update"));
    // Dereferencing is valid only while the default interval is one that ParseEvery accepts.
    EXPECT_EQ(Read(packaged / "orbitrove-update.timer"), TimerUnitText(*ParseEvery(kDefaultEvery)));
}

// Only values that divide the hour or the day: the calendar counts from its start, so others
// would give uneven gaps (45min at :00 and :45; 7h after 7, 7, 7 and 3 hours; 2d after 2 and 1
// days at the end of a 31-day month).
TEST(ParseEvery, NumbersWithAUnitThatDivideTheHourOrTheDay) {
    // Equal lengths give equal results whatever the unit: 120min is treated as 2h, and 24h as 1d
    // with the day-of-month form. Refused texts have no calendar, and the empty one is not looked
    // at. Besides uneven intervals, the table refuses zero, a sign, a missing number or unit, a
    // space between them, and anything after the unit.
    const struct {
        const char* text;
        std::optional<minutes> every;
        const char* calendar;
    } cases[] = {
        {"6h", hours(6), "*-*-* 00/6:00:00"}, {"30min", minutes(30), "*-*-* *:00/30:00"},
        {"15m", minutes(15), "*-*-* *:00/15:00"}, {"1d", hours(24), "*-*-01/1 00:00:00"},
        {"24h", hours(24), "*-*-01/1 00:00:00"}, {"120min", hours(2), "*-*-* 00/2:00:00"},
        {"20min", minutes(20), "*-*-* *:00/20:00"}, {"1min", minutes(1), "*-*-* *:00/1:00"},
        {"8h", hours(8), "*-*-* 00/8:00:00"}, {"12h", hours(12), "*-*-* 00/12:00:00"},
        {"45min", std::nullopt, ""}, {"7min", std::nullopt, ""}, {"7h", std::nullopt, ""},
        {"5h", std::nullopt, ""}, {"90min", std::nullopt, ""}, {"2d", std::nullopt, ""},
        {"7d", std::nullopt, ""}, {"48h", std::nullopt, ""},
        {"25h", std::nullopt, ""}, {"0h", std::nullopt, ""}, {"32d", std::nullopt, ""},
        {"6", std::nullopt, ""}, {"h", std::nullopt, ""}, {"6 h", std::nullopt, ""},
        {"6h;rm -rf ~", std::nullopt, ""}, {"-6h", std::nullopt, ""}, {"99999h", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseEvery(c.text), c.every) << c.text;
        if (c.every) {
            // The line break at the end makes the match cover the rest of the line, so extra text
            // after the calendar would fail.
            EXPECT_NE(TimerUnitText(*c.every).find(std::string("OnCalendar=") + c.calendar + "\n"), std::string::npos)
                << c.text;
        }
    }
    FakeRunner systemctl;
    // InstallTimer takes a plain number of minutes, which need not have come from ParseEvery, so
    // it has to refuse 7 hours on its own.
    const TimerOutcome outcome = InstallTimer({"/nonexistent-home", "/usr/bin/orbitrove-update", hours(7), std::nullopt},
                                              systemctl.runner());
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.message.find("the interval must divide an hour or a day evenly"), std::string::npos)
        << outcome.message;
}

TEST(UserConfigHome, XdgConfigHomeThenHome) {
    // The values are copied because the pointer from getenv may not survive the setenv calls
    // below. The environment is shared by the whole process, so it has to be put back for the
    // tests that follow.
    const std::string savedXdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_CONFIG_HOME", "/x/config", 1);
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(UserConfigHome(), "/x/config");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    // A relative XDG_CONFIG_HOME is ignored, as if it were unset, and HOME decides.
    EXPECT_EQ(UserConfigHome(), "/home/u/.config");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    // With neither variable set the answer is empty, not a guessed directory.
    EXPECT_EQ(UserConfigHome(), "");
    savedXdg.empty() ? ::unsetenv("XDG_CONFIG_HOME") : ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    savedHome.empty() ? ::unsetenv("HOME") : ::setenv("HOME", savedHome.c_str(), 1);
}

// The real runner tells a command that ran from one that could not be started.
TEST(SystemCommandRunner, ExitStatusOrMinusOne) {
    // These run real programs, found by name through the search path. An exit status lies between
    // 0 and 255, so -1 cannot be confused with one.
    const CommandRunner run = SystemCommandRunner();
    EXPECT_EQ(run({"true"}), 0);
    EXPECT_EQ(run({"false"}), 1);
    EXPECT_EQ(run({"orbitrove-no-such-command"}), -1);
    // One that does not answer in time is ended, with what it started, and counts as not run.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(SystemCommandRunner(std::chrono::milliseconds(200))({"sh", "-c", "sleep 600 & wait"}), -1);
    // The bound is deliberately wide: a slow machine stays well under 60 seconds, while waiting
    // for the sleep to finish would take 600.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

}  // namespace timer_files_test
