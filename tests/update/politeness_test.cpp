// The updater as a good citizen of its sources: the minimum interval, the hold after a
// refusal, --force, one run at a time; and what a person sees of it: the counts, --status,
// the timer.
#include "UpdaterFixture.h"

#include <cstdio>

#include "schedule/DisplayTime.h"
#include "schedule/Policy.h"
#include "schedule/RunLock.h"
#include "settings/Stores.h"

namespace orbitrove::update::testing {
namespace politeness_test {

// The updater's stored state for the satellite source. The tests read its times and counts back,
// and one of them rewrites a time.
constexpr const char* kSatelliteState = "Software\\Vantrell\\Orbitrove\\Updater\\satellite";

class Politeness : public UpdaterFixture {
protected:
    // Serves element sets for the satellite catalogue; route fields may add a status and headers.
    void serveSatellites(const std::string& catalogue, const std::string& extra = "") {
        WriteFile(https_->folder() / "visual.tle", catalogue);
        // The extra fields follow the "file" field directly, so they must bring their own leading
        // comma. Calling this again swaps the answer but does not reset the server's count of
        // requests.
        https_->setRoutes(R"({"/tle": {"file": "visual.tle")" + extra + "}}");
        setSource(catalog::Kind::Satellite, https_->url("/tle"));
    }
};

TEST_F(Politeness, UpdateLineAndStateCarryTheCount) {
    // An element set is two lines of 69 characters, each with its newline, so 140 bytes. 8812 sets
    // make 1 233 680 bytes, which is 1.18 MiB and is shown as 1.2 MiB.
    const std::string catalogue = ElementSets(8812 * 140);
    serveSatellites(catalogue);
    const RunResult result = run({"satellite"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "satellite.tle: updated, 1.2 MiB, 8 812 element sets from " + https_->url("/tle") + "\n");
    // The state keeps the bare number; the grouping of digits belongs to the printed line only.
    EXPECT_EQ(store_.string(kSatelliteState, "records"), "8812");
    EXPECT_EQ(store_.string(kSatelliteState, "unit"), "element sets");
}

TEST_F(Politeness, WithinTheIntervalNothingIsAskedUntilForced) {
    serveSatellites(ElementSets(1000));
    ASSERT_EQ(run({"satellite"}).status, 0);
    const std::string attempt = store_.string(kSatelliteState, "lastAttempt").value_or("");
    // The default interval is two hours, counted from the stored attempt and not from the test's
    // own clock, so the text matches to the second. An attempt at 10:00:05 is due again at
    // 12:00:05.
    const auto due = schedule::FormatUtc(*schedule::ParseUtc(attempt) + std::chrono::hours(2));

    const RunResult second = run({"satellite", "--json"});
    EXPECT_EQ(second.status, 0) << "not yet due counts as current";
    EXPECT_NE(second.out.find(R"("outcome":"not due")"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("due at " + due), std::string::npos) << second.out;
    EXPECT_EQ(run({"satellite"}).out, "satellite.tle: not due yet, due at " + due + "\n");
    // Still the one request of the first run: neither of the two runs since has reached the
    // server.
    EXPECT_EQ(https_->requests().size(), 1u);

    EXPECT_EQ(run({"satellite", "--force"}).status, 0);
    EXPECT_EQ(https_->requests().size(), 2u);

    // A setting of 0 minutes: every run asks.
    setMinimumInterval(0);
    EXPECT_EQ(run({"satellite"}).status, 0);
    EXPECT_EQ(https_->requests().size(), 3u);
}

// A Retry-After of years is a server's mistake: it holds for a week, and the run says until when.
TEST_F(Politeness, AFarRetryAfterHoldsAWeek) {
    // Retry-After comes in two forms, a number of seconds and an HTTP date. 315360000 seconds are
    // 3650 days, about ten years, so both lie far beyond the week allowed.
    for (const char* asked : {"315360000", "Fri, 31 Dec 9999 23:59:59 GMT"}) {
        SCOPED_TRACE(asked);
        serveSatellites(ElementSets(10), R"(, "status": 503, "headers": {"Retry-After": ")" + std::string(asked) + "\"}");
        // The second pass starts under the hold left by the first, so without --force it would not
        // ask and would never see the date form.
        const RunResult refused = run({"satellite", "--force"});
        EXPECT_EQ(refused.status, 1);
        const auto attempt = schedule::ParseUtc(store_.string(kSatelliteState, "lastAttempt").value_or(""));
        ASSERT_TRUE(attempt);
        // The week of 168 hours runs from the recorded attempt, which makes an exact comparison
        // possible.
        const std::string until = schedule::FormatUtc(*attempt + std::chrono::hours(24 * 7));
        EXPECT_EQ(store_.string(kSatelliteState, "heldUntil"), until);
        EXPECT_NE(refused.err.find("; held back until " + until), std::string::npos) << refused.err;
    }
}

TEST_F(Politeness, RefusalWithRetryAfterHoldsTheSourceBackUntilForcedOrOver) {
    setMinimumInterval(0);  // only the hold keeps the source back
    // Stands for an earlier download, which neither the refusal nor the held runs may touch.
    WriteFile(downloads_ / "satellite.tle", "old sets\n");
    serveSatellites(ElementSets(1000), R"(, "status": 429, "headers": {"Retry-After": "172800"})");
    const RunResult refused = run({"satellite"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("HTTP 429"), std::string::npos) << refused.err;
    const auto attempt = schedule::ParseUtc(store_.string(kSatelliteState, "lastAttempt").value_or(""));
    ASSERT_TRUE(attempt);
    // Two days asked for: longer than the day's hold, so it wins.
    const std::string until = schedule::FormatUtc(*attempt + std::chrono::hours(48));
    EXPECT_EQ(store_.string(kSatelliteState, "heldUntil"), until);
    EXPECT_EQ(store_.string(kSatelliteState, "holdReason"), "HTTP 429");
    EXPECT_NE(refused.err.find("; held back until " + until), std::string::npos) << refused.err;

    // Said on every run until then, also a quiet one, and nothing is asked.
    for (int i = 0; i < 2; ++i) {
        const RunResult held = run({"satellite", "--quiet"});
        // A held source counts as a failure, unlike one that is merely not due, which ends with
        // status 0. The message goes to the error stream, where --quiet does not suppress it.
        EXPECT_EQ(held.status, 1);
        EXPECT_EQ(held.out, "");
        EXPECT_NE(held.err.find("satellite.tle: held back until " + until + " (HTTP 429)"), std::string::npos)
            << held.err;
    }
    EXPECT_EQ(https_->requests().size(), 1u);
    EXPECT_EQ(ReadFile(downloads_ / "satellite.tle"), "old sets\n");

    // The hold over (its time moved into the past), the source is asked again: still refused.
    store_.setString(kSatelliteState, "heldUntil", "2020-01-01T00:00:00Z");
    // The route still answers 429, so the second request shows that the source was asked, while
    // the status stays 1.
    EXPECT_EQ(run({"satellite"}).status, 1);
    EXPECT_EQ(https_->requests().size(), 2u);

    // --force asks at once; its success lifts the hold.
    serveSatellites(ElementSets(1000));
    EXPECT_EQ(run({"satellite", "--force"}).status, 0);
    EXPECT_EQ(store_.string(kSatelliteState, "heldUntil"), "");
    // No --force here: the interval is 0 and the hold has gone, so this run asks as well. Together
    // with the forced run that brings the two requests to four.
    EXPECT_EQ(run({"satellite"}).status, 0);
    EXPECT_EQ(https_->requests().size(), 4u);
}

TEST_F(Politeness, StatusTableShowsEachCatalogue) {
    https_->setRoutes("{\"/c\": {\"body\": \"" + JsonText(Comets(2)) + "\"}, \"/t\": {\"body\": \"<html></html>\"}}");
    setSource(catalog::Kind::Comet, https_->url("/c"));
    setSource(catalog::Kind::Satellite, https_->url("/t"));
    // The comet update succeeds and the satellite one fails on its HTML page; one failure is
    // enough for status 1.
    ASSERT_EQ(run({"comet", "satellite"}).status, 1);
    const std::string success = store_.string("Software\\Vantrell\\Orbitrove\\Updater\\comet", "lastSuccess").value_or("");
    const auto now = std::chrono::floor<std::chrono::seconds>(schedule::Clock::now());
    // Times are shortened relative to now, so the expected texts are built with the same function.
    // No time zone is passed, in keeping with the table's closing line that times are UTC.
    const auto shortTime = [&](schedule::TimePoint time) { return schedule::ShortDisplayTime(time, now, std::nullopt); };
    const auto due = shortTime(*schedule::ParseUtc(success) + std::chrono::hours(2));

    const std::string attempt =
        store_.string("Software\\Vantrell\\Orbitrove\\Updater\\satellite", "lastAttempt").value_or("");
    // A failed update has no last success, so its next due time counts from the attempt. Failure
    // does not make the source due at once.
    const auto satelliteDue = shortTime(*schedule::ParseUtc(attempt) + std::chrono::hours(2));

    const RunResult status = run({"--status"});
    EXPECT_EQ(status.status, 0) << status.err;
    // Builds a table line with the size set to the right and the other padded columns to the left.
    // Resizing would also cut a longer text: "satellite.tle" just fits its 13 places. A size must
    // not exceed 7 characters, or the unsigned subtraction wraps round.
    auto row = [](std::string file, std::string size, std::string objects, std::string success, std::string due) {
        file.resize(13, ' ');
        size.insert(0, 7 - size.size(), ' ');
        objects.resize(8, ' ');
        success.resize(12, ' ');
        return file + "  " + size + "  " + objects + "  " + success + "  " + due + "\n";
    };
    // The three rows cover the three states: updated, tried without success, and never tried. The
    // last is due "now" because it has no attempt to count from.
    const std::string expected =
        row("file", "size", "objects", "last success", "next due") +
        row("comet.cat", std::to_string(Comets(2).size()) + " B", "2 comets", shortTime(*schedule::ParseUtc(success)), due) +
        row("satellite.tle", "missing", "-", "never", satelliteDue) +
        row("SkyMap.cat", "missing", "-", "never", "now") +
        "Times are UTC.\n"
        "Last errors:\n"
        "  satellite.tle: TLE: line 1: an HTML or XML page, not a catalogue\n"
        "Registers nowhere: no SkyMap Pro settings key (HKCU\\Software\\SkyMap Software\\SkyMap Pro v<N>) was found\n";
    EXPECT_EQ(status.out, expected);
    EXPECT_EQ(https_->requests().size(), 2u) << "--status fetches nothing";
}

TEST_F(Politeness, InstallTimerWritesTheUnitsOrGivesTheCrontabLine) {
    // The units are written below XDG_CONFIG_HOME, so pointing it at the scratch folder keeps the
    // real user's timers out of the test.
    const stdfs::path config = store_.dir() / "xdg-config";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::vector<std::string> commands;
    cli::RunServices services;
    services.executable = "/usr/bin/orbitrove-update";
    // Takes the place of running systemctl: it notes the first three words of each command and
    // reports failure, as on a machine without a user session.
    services.commands = [&](const std::vector<std::string>& argv) {
        commands.push_back(argv[0] + " " + argv[1] + " " + argv[2]);
        return 1;  // no user session bus here
    };
    auto runWith = [&](const std::vector<std::string>& args) {
        std::string error;
        const auto options = cli::ParseOptions(args, error);
        std::ostringstream out, err;
        // Options that do not parse give -1, a status of the test's own, and their error text is
        // returned with the output so that the checks below can search it.
        const int status = options ? cli::Run(*options, {store_.locations(), {}}, out, err, false, services) : -1;
        return std::make_pair(status, out.str() + err.str() + error);
    };

    const auto [installed, text] = runWith({"--install-timer", "12h", "--wine-prefix", "/home/u/.wine"});
    EXPECT_EQ(installed, 0) << text;
    EXPECT_NE(text.find("0 */12 * * * '/usr/bin/orbitrove-update' --from-timer --quiet --wine-prefix '/home/u/.wine'"),
              std::string::npos)
        << text;
    const stdfs::path units = config / "systemd" / "user";
    // The same command is quoted differently in each place: single quotes for the shell that cron
    // starts, double quotes for systemd's ExecStart.
    EXPECT_NE(ReadFile(units / "orbitrove-update.service")
                  .find("ExecStart=\"/usr/bin/orbitrove-update\" --from-timer --quiet --wine-prefix \"/home/u/.wine\"\n"),
              std::string::npos);
    EXPECT_NE(ReadFile(units / "orbitrove-update.timer").find("OnCalendar=*-*-* 00/12:00:00\n"), std::string::npos);
    // systemd has to reload its configuration before it knows of the new units, so this command
    // must come first.
    EXPECT_EQ(commands.front(), "systemctl --user daemon-reload");

    EXPECT_EQ(runWith({"--remove-timer"}).first, 0);
    EXPECT_FALSE(stdfs::exists(units / "orbitrove-update.service"));
    EXPECT_FALSE(stdfs::exists(units / "orbitrove-update.timer"));
    ::unsetenv("XDG_CONFIG_HOME");

    EXPECT_NE(runWith({"--install-timer", "90min"}).second.find("cannot run every \"90min\""), std::string::npos);
    EXPECT_NE(runWith({"--status", "comet"}).second.find("go alone"), std::string::npos);
}

TEST_F(Politeness, OnlyATimerRunWaitsARandomWhileFirst) {
    setMinimumInterval(0);
    serveSatellites(ElementSets(1000));
    std::vector<std::chrono::seconds> slept;
    cli::RunServices services;
    // Returning one second less than the maximum makes the delay predictable and reveals the
    // maximum: 299 seconds recorded means 300 were offered.
    services.random = [](std::chrono::seconds maximum) { return maximum - std::chrono::seconds(1); };
    // Records the delay instead of waiting it out, which would hold up the test for five minutes.
    services.sleep = [&](std::chrono::seconds delay) { slept.push_back(delay); };
    for (const bool fromTimer : {false, true}) {
        std::vector<std::string> args{"satellite", "--ca-file", certificates_.caFile.string()};
        if (fromTimer)
            args.push_back("--from-timer");
        std::string error;
        std::ostringstream out, err;
        EXPECT_EQ(cli::Run(*cli::ParseOptions(args, error), {store_.locations(), {}}, out, err, false, services), 0)
            << err.str();
    }
    // One entry for two runs: the run without --from-timer did not sleep at all. Both did fetch,
    // as the interval is 0.
    EXPECT_EQ(slept, std::vector<std::chrono::seconds>{std::chrono::seconds(299)});
    EXPECT_EQ(https_->requests().size(), 2u);
}

// Two programs started while a third run holds the lock: both wait, then one fetches and the
// other finds the source not due. The server sees one request; the file is whole.
TEST_F(Politeness, RunsTakeTurnsAndOnlyOneFetches) {
    const stdfs::path config = store_.dir() / "config";
    const stdfs::path registry = config / "orbitrove" / "registry";
    stdfs::create_directories(registry);
    const std::string catalogue = ElementSets(4u << 20);
    serveSatellites(catalogue);
    // The copy comes after serveSatellites, because the two programs read their settings from it
    // and must find the source's address there.
    stdfs::copy_file(store_.locations().currentUser, registry / "HKEY_CURRENT_USER.db");

    // The lock lies beside the copied store, where the started programs look for it. Nobody else
    // should hold it yet, so a busy lock is a failure and not a reason to wait.
    auto holder = schedule::RunLock::Take(schedule::LockPathBeside((registry / "HKEY_CURRENT_USER.db").string()),
                                          schedule::WhenBusy::Fail);
    // popen passes on standard output only; 2>&1 adds the error stream, so messages from both can
    // be read.
    const std::string command = "XDG_CONFIG_HOME='" + config.string() + "' XDG_CONFIG_DIRS='" +
                                (store_.dir() / "xdg").string() + "' '" ORBITROVE_UPDATE_TOOL "' satellite --ca-file '" +
                                certificates_.caFile.string() + "' 2>&1";
    FILE* runs[2] = {::popen(command.c_str(), "r"), ::popen(command.c_str(), "r")};
    std::string outputs[2];
    char line[4096];
    for (int i = 0; i < 2; ++i) {
        // Reading blocks until each program has said that it is waiting. Only then is the lock
        // released; otherwise one could be finished before the other had even started.
        ASSERT_TRUE(runs[i] && std::fgets(line, sizeof line, runs[i]));
        EXPECT_NE(std::string(line).find("another run is in progress"), std::string::npos) << line;
    }
    holder.release();
    int statuses[2];
    for (int i = 0; i < 2; ++i) {
        // Reads to the end of the output before closing, so a program cannot get stuck on a full
        // pipe or be cut off while writing.
        while (std::fgets(line, sizeof line, runs[i]))
            outputs[i] += line;
        statuses[i] = ::pclose(runs[i]);
    }
    EXPECT_EQ(statuses[0], 0) << outputs[0];
    EXPECT_EQ(statuses[1], 0) << outputs[1];
    // Which program gets the lock first is left to chance, so the two messages are looked for in
    // the joined output.
    const std::string both = outputs[0] + outputs[1];
    EXPECT_NE(both.find("satellite.tle: updated"), std::string::npos) << both;
    EXPECT_NE(both.find("satellite.tle: not due yet"), std::string::npos) << both;
    EXPECT_EQ(https_->requests().size(), 1u);
    // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of element sets.
    EXPECT_TRUE(ReadFile(downloads_ / "satellite.tle") == catalogue);
    EXPECT_EQ(strayFiles(), std::vector<std::string>{});
}

}  // namespace politeness_test
}  // namespace orbitrove::update::testing
