// One catalogue's run as the program's notices and --status see it: a move kept only once its
// address delivered, the failure history, a damaged state, and a run cut short by the
// deadline or a stop request leaving the old file and nothing else.
#include "UpdaterFixture.h"

#include <atomic>
#include <functional>

#include "RecordingDialogs.h"
#include "ScriptedHttpServer.h"
#include "update/Updater.h"

namespace orbitrove::update::testing {
namespace moves_and_history_test {

// Runs UpdateCatalogue for the comet catalogue against local servers and checks what a run leaves
// behind: its report, the values under this key in the store, and the files in the download
// folder. CometRuns::update builds target and options anew for each call, so the runs of one test
// are linked only through the store and the folder. Tests typically set the routes and the source,
// run once to build up a state, change the routes and run again. The path asked last and the
// number of comets in the file then tell which address delivered.
constexpr const char* kStateKey = "Software\\Vantrell\\Orbitrove\\Updater\\comet";
// Put in place as comet.cat before runs that must fail; reading it back unchanged shows that
// nothing was written over it.
const std::string kOld = "old comets\n";

class CometRuns : public UpdaterFixture {
protected:
    // One run of the comet catalogue, due every time and never held back.
    UpdateReport update(bool force = false, const std::function<void(UpdateOptions&)>& adjust = {}) {
        orbitrove::testing::RecordingDialogs dialogs;
        // The settings are read again on each call, so a setSource between two runs takes effect.
        const Target target = ResolveTarget(ReadUpdaterSettings(store_.locations()), catalog::Kind::Comet, dialogs);
        // Starts from the defaults and not from OptionsFor, so limits kept in the store do not
        // reach these runs. A test changes them through adjust.
        UpdateOptions options;
        options.locations = store_.locations();
        options.force = force;
        options.policy.minimumInterval = std::chrono::seconds(0);
        // A refusal alone holds nothing back here, but a Retry-After from the server still does,
        // as the 503 test below relies on.
        options.policy.holdAfterRefusal = std::chrono::seconds(0);
        options.network.caFile = certificates_.caFile.string();
        // Comes last so that a test can override everything set above. The check is needed because
        // calling an empty std::function throws.
        if (adjust)
            adjust(options);
        return UpdateCatalogue(target, options);
    }
    // Tells a value that was never written from one written as empty. Where a test expects "", it
    // therefore also requires that the run wrote the state.
    std::string state(const char* name) { return store_.string(kStateKey, name).value_or("<absent>"); }
    // The path of the last request the HTTPS server got.
    std::string lastPath() {
        const auto requests = https_->requests();
        if (requests.empty())
            return "<none>";
        const std::string& last = requests.back();
        // Requests are recorded as text that holds, for example, "path": "/new" with its quotes.
        // The marker searched for is 9 characters long, so at points to the slash, and the text up
        // to the next quote is the path. The marker must be present.
        const auto at = last.find("\"path\": \"") + 9;
        return last.substr(at, last.find('"', at) - at);
    }
    // Returns a single route without the outer braces, so that tests can join several with commas.
    // The status is 301 because it is a permanent move that a run may remember.
    std::string movedTo(const std::string& target, const std::string& to) {
        return "\"" + target + "\": {\"status\": 301, \"location\": \"" + to + "\"}";
    }
    std::string body(const std::string& path, const std::string& text) {
        return "\"" + path + "\": {\"body\": \"" + JsonText(text) + "\"}";
    }
};

struct FailedHop {
    const char* name;
    // The route of /new, or empty for a move to where nobody listens.
    std::string newRoute;
};

// In each case the redirect itself works and the address behind it fails: by an error status, by
// nobody listening, by a page that is no catalogue, or by a body that breaks off.
const FailedHop kFailedHops[] = {
    {"Refused", R"("/new": {"status": 404})"},
    {"Unreachable", ""},
    {"ServesAPage", R"("/new": {"body": "<html><body>Moved</body></html>\n"})"},
    {"CutShort", R"("/new": {"body": ")" + JsonText(Comets(3)) + R"(", "cut": 10})"},
};

class MoveToAFailingAddress : public CometRuns, public ::testing::WithParamInterface<FailedHop> {};

TEST_P(MoveToAFailingAddress, IsNotRemembered) {
    const FailedHop& hop = GetParam();
    // An empty route stands for a dead address, so the target gets a port without a listener and
    // the connection fails instead of the reply.
    const std::string target = hop.newRoute.empty()
                                   ? "https://127.0.0.1:" + std::to_string(orbitrove::testing::UnusedLoopbackPort()) + "/new"
                                   : https_->url("/new");
    https_->setRoutes("{" + movedTo("/old", target) + (hop.newRoute.empty() ? "" : ", " + hop.newRoute) + "}");
    setSource(catalog::Kind::Comet, https_->url("/old"));
    WriteFile(downloads_ / "comet.cat", kOld);

    const UpdateReport report = update();
    EXPECT_EQ(report.outcome, CatalogueOutcome::Failed);
    // The redirect was followed, yet neither the report nor the state names it: a move counts only
    // once its address has delivered a catalogue.
    EXPECT_EQ(report.movedTo, "");
    EXPECT_EQ(state("movedTo"), "");
    EXPECT_EQ(ReadFile(downloads_ / "comet.cat"), kOld);

    // The next run starts from the setting again.
    update();
    // Finds the first request of the second run. The first run left /old and /new at 0 and 1, so
    // it is at 2. A dead address never reaches this server, so there the first run left only /old
    // and the index is 1.
    EXPECT_EQ(https_->requests().at(hop.newRoute.empty() ? 1 : 2).find("\"path\": \"/old\"") != std::string::npos, true);
}

INSTANTIATE_TEST_SUITE_P(Hops, MoveToAFailingAddress, ::testing::ValuesIn(kFailedHops),
                         [](const auto& info) { return std::string(info.param.name); });

struct LaterFailure {
    const char* name;
    std::string newRoute;
};

class RememberedMoveThatFails : public CometRuns, public ::testing::WithParamInterface<LaterFailure> {};

TEST_P(RememberedMoveThatFails, IsGivenUpAndSaidSo) {
    https_->setRoutes("{" + movedTo("/old", https_->url("/new")) + ", " + body("/new", Comets(1)) + "}");
    setSource(catalog::Kind::Comet, https_->url("/old"));
    const UpdateReport moved = update();
    // The rest of the test needs a remembered move, and only a delivery through /new creates one.
    ASSERT_EQ(moved.outcome, CatalogueOutcome::Updated) << moved.reason;
    EXPECT_EQ(moved.movedTo, https_->url("/new"));
    EXPECT_EQ(state("movedTo"), https_->url("/new"));

    // The setting's own address works again, but the next run still has to begin at the remembered
    // one.
    https_->setRoutes("{" + body("/old", Comets(2)) + ", " + GetParam().newRoute + "}");
    const UpdateReport failed = update();
    // The run ends with /new and does not fall back to /old by itself. It drops the move, and the
    // run after it returns to the setting.
    EXPECT_EQ(lastPath(), "/new");
    EXPECT_EQ(failed.outcome, CatalogueOutcome::Failed);
    EXPECT_EQ(failed.droppedMove, https_->url("/new"));
    EXPECT_NE(failed.reason.find("the remembered move to " + https_->url("/new") + " failed"), std::string::npos)
        << failed.reason;
    EXPECT_EQ(state("movedTo"), "");
    EXPECT_EQ(state("heldUntil"), "") << "the setting never refused";

    const UpdateReport back = update();
    EXPECT_EQ(lastPath(), "/old");
    EXPECT_EQ(back.outcome, CatalogueOutcome::Updated) << back.reason;
    EXPECT_EQ(back.droppedMove, "");
    // Two comets can only have come from /old, since /new served one.
    EXPECT_EQ(ReadFile(downloads_ / "comet.cat"), Comets(2));
}

INSTANTIATE_TEST_SUITE_P(Failures, RememberedMoveThatFails,
                         ::testing::Values(LaterFailure{"Gone", R"("/new": {"status": 410})"},
                                           LaterFailure{"ServesAPage", R"("/new": {"body": "<html></html>\n"})"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 304 checks nothing: it counts as current only against the validators of a file in place,
// and a move whose address answered only 304 is not remembered.
struct NotModifiedCase {
    const char* name;
    bool redirected;   // /old moves permanently to /new, which answers 304
    // Decides whether the request can carry an ETag, and with that whether a 304 can mean
    // anything.
    bool fileInPlace;  // the catalogue is there from an earlier run of /old, with its ETag
    CatalogueOutcome outcome;
};

class NotModified : public CometRuns, public ::testing::WithParamInterface<NotModifiedCase> {};

TEST_P(NotModified, IsCurrentOnlyAgainstValidatorsOfAFileInPlace) {
    const NotModifiedCase& c = GetParam();
    setSource(catalog::Kind::Comet, https_->url("/old"));
    if (c.fileInPlace) {
        https_->setRoutes(R"({"/old": {"body": ")" + JsonText(Comets(1)) + R"(", "etag": "\"v1\""}})");
        // Puts the file in place and stores its ETag, so the 304 below answers a conditional
        // request.
        ASSERT_EQ(update().outcome, CatalogueOutcome::Updated);
    }
    // Answers 304 to every request, validators or not.
    const std::string notModified = R"({"status": 304, "headers": {"ETag": "\"v1\""}})";
    https_->setRoutes(c.redirected ? "{" + movedTo("/old", https_->url("/new")) + R"(, "/new": )" + notModified + "}"
                                   : R"({"/old": )" + notModified + "}");
    const UpdateReport report = update();
    EXPECT_EQ(report.outcome, c.outcome) << report.reason;
    // Holds for MovedToA304 as well, although that run ends as NotModified: the new address
    // confirmed the old file but delivered none of its own.
    EXPECT_EQ(report.movedTo, "");
    EXPECT_EQ(state("movedTo"), "");
    if (c.outcome == CatalogueOutcome::Failed) {
        EXPECT_NE(report.reason.find("304 Not Modified to a request without an ETag or date"), std::string::npos)
            << report.reason;
        // The 304 must not leave traces of a success: no time is recorded, and no empty catalogue
        // is created.
        EXPECT_EQ(state("lastSuccess"), "");
        EXPECT_FALSE(stdfs::exists(downloads_ / "comet.cat"));
    }
    // The next run starts from the setting again.
    https_->setRoutes("{" + body("/old", Comets(2)) + "}");
    EXPECT_EQ(update().outcome, CatalogueOutcome::Updated);
    EXPECT_EQ(lastPath(), "/old");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotModified,
    ::testing::Values(NotModifiedCase{"MovedToA304", true, true, CatalogueOutcome::NotModified},
                      NotModifiedCase{"MovedToA304WithoutAFile", true, false, CatalogueOutcome::Failed},
                      NotModifiedCase{"WithoutAFile", false, false, CatalogueOutcome::Failed}),
    [](const auto& info) { return std::string(info.param.name); });

// A remembered move that asks to be asked later holds itself, not the setting, for at most a
// week, and the run says what is asked when.
TEST_F(CometRuns, ARememberedMoveThatAsksForLaterHoldsTheMove) {
    https_->setRoutes("{" + movedTo("/old", https_->url("/new")) + ", " + body("/new", Comets(1)) + "}");
    setSource(catalog::Kind::Comet, https_->url("/old"));
    ASSERT_EQ(update().outcome, CatalogueOutcome::Updated);

    // Cut to whole seconds, the precision of the stored times, and handed to the run as its clock.
    // The end of the hold can then be compared as exact text.
    const schedule::TimePoint now = std::chrono::floor<std::chrono::seconds>(schedule::Clock::now());
    const auto at = [now] { return now; };
    https_->setRoutes("{" + body("/old", Comets(2)) +
                      R"(, "/new": {"status": 503, "headers": {"Retry-After": "315360000"}}})");
    const UpdateReport refused = update(false, [&](UpdateOptions& options) { options.now = at; });
    EXPECT_EQ(lastPath(), "/new");
    EXPECT_EQ(refused.outcome, CatalogueOutcome::Failed);
    // The server asks for 315360000 seconds, which is 3650 days. The hold is cut to 7 days,
    // counted from the run's clock.
    const std::string until = schedule::FormatUtc(now + std::chrono::hours(24 * 7));
    EXPECT_EQ(state("heldUntil"), until);
    // Unlike the 410 in RememberedMoveThatFails, a 503 that names a time only postpones: the move
    // stays stored and the report drops nothing.
    EXPECT_EQ(state("movedTo"), https_->url("/new"));
    EXPECT_EQ(refused.droppedMove, "");
    EXPECT_NE(refused.reason.find("held back until " + until + ": " + https_->url("/new") + ", where " +
                                  https_->url("/old") + " moved, is asked then"),
              std::string::npos)
        << refused.reason;
    EXPECT_EQ(refused.reason.find("is asked next time"), std::string::npos) << refused.reason;

    // Held: nothing is asked; forced, the setting itself is asked and delivers.
    const std::size_t asked = https_->requests().size();
    // Runs on the real clock, moments after the fixed time and so well within the week. The zero
    // intervals in update do not lift a hold that is already stored.
    EXPECT_EQ(update().outcome, CatalogueOutcome::HeldBack);
    EXPECT_EQ(https_->requests().size(), asked);
    // Force passes over both the hold and the remembered move, so the setting is asked even though
    // /new would be next in turn.
    EXPECT_EQ(update(true).outcome, CatalogueOutcome::Updated);
    EXPECT_EQ(lastPath(), "/old");
}

TEST_F(CometRuns, ForceAsksTheConfiguredSourceNotTheRememberedMove) {
    https_->setRoutes("{" + movedTo("/old", https_->url("/new")) + ", " + body("/new", Comets(1)) + "}");
    setSource(catalog::Kind::Comet, https_->url("/old"));
    ASSERT_EQ(update().outcome, CatalogueOutcome::Updated);
    ASSERT_EQ(state("movedTo"), https_->url("/new"));

    // Both addresses deliver, but with different numbers of comets, so the file shows which one
    // was used.
    https_->setRoutes("{" + body("/old", Comets(2)) + ", " + body("/new", Comets(1)) + "}");
    const UpdateReport forced = update(true);
    EXPECT_EQ(forced.source, https_->url("/old"));
    EXPECT_EQ(lastPath(), "/old");
    EXPECT_EQ(ReadFile(downloads_ / "comet.cat"), Comets(2));
    // The setting itself delivered: the move no longer stands.
    EXPECT_EQ(state("movedTo"), "");
}

TEST_F(CometRuns, FailureHistoryStartsAtTheFirstFailureAndEndsAtTheNextSuccess) {
    setSource(catalog::Kind::Comet, https_->url("/c"));
    https_->setRoutes("{" + body("/c", Comets(1)) + "}");
    const UpdateReport first = update();
    EXPECT_FALSE(first.wasFailing);
    // Without a failure, the start of the history is empty in the report and an empty string in
    // the store.
    EXPECT_FALSE(first.failingSince);
    EXPECT_EQ(state("failingSince"), "");

    https_->setRoutes(R"({"/c": {"status": 500}})");
    const UpdateReport failed = update();
    // wasFailing describes the history before this run and failingSince the one after it. The
    // first failure is therefore false with a time.
    EXPECT_FALSE(failed.wasFailing);
    ASSERT_TRUE(failed.failingSince);
    EXPECT_EQ(state("failingSince"), schedule::FormatUtc(*failed.failingSince));

    // A failure in a run of failures keeps the run's start.
    store_.setString(kStateKey, "failingSince", "2026-01-02T03:04:05Z");
    // The start was set to an old date by hand. The runs follow each other so closely that a start
    // written anew might otherwise look the same as one that was kept.
    const UpdateReport again = update();
    EXPECT_TRUE(again.wasFailing);
    EXPECT_EQ(again.failingSince, schedule::ParseUtc("2026-01-02T03:04:05Z"));

    https_->setRoutes("{" + body("/c", Comets(2)) + "}");
    const UpdateReport recovered = update();
    EXPECT_EQ(recovered.outcome, CatalogueOutcome::Updated);
    // The reverse of the first failure: true without a time marks the run that ended the failures.
    EXPECT_TRUE(recovered.wasFailing);
    EXPECT_FALSE(recovered.failingSince);
    EXPECT_EQ(state("failingSince"), "");
    // A recovery shows in one run only. The next success finds a history that is already empty.
    EXPECT_FALSE(update().wasFailing);
}

struct DamagedValue {
    const char* name;
    std::function<void(orbitrove::testing::TempStore&)> damage;
};

// Damage comes in two kinds: a number where text is kept, and text that cannot be read as a time
// or a number. "200 OK" is among them because a leading number is not enough.
const DamagedValue kDamaged[] = {
    {"etag", [](auto& store) { store.setDword(kStateKey, "etag", 7); }},
    {"lastAttempt", [](auto& store) { store.setDword(kStateKey, "lastAttempt", 1); }},
    {"heldUntil", [](auto& store) { store.setString(kStateKey, "heldUntil", "tomorrow"); }},
    {"bytes", [](auto& store) { store.setString(kStateKey, "bytes", "lots"); }},
    {"lastStatus", [](auto& store) { store.setString(kStateKey, "lastStatus", "200 OK"); }},
};

class DamagedState : public CometRuns, public ::testing::WithParamInterface<DamagedValue> {};

TEST_P(DamagedState, IsTakenAsAbsentWithANote) {
    const DamagedValue& c = GetParam();
    setSource(catalog::Kind::Comet, https_->url("/c"));
    https_->setRoutes("{" + body("/c", Comets(1)) + "}");
    // Makes the stored state one of this same address, as an earlier run would have left it,
    // before one of its values is damaged.
    store_.setString(kStateKey, "source", https_->url("/c"));
    c.damage(store_);
    // The order matters. The first run meets the damage, notes it and writes the value anew, so
    // the forced run after it has nothing left to report.
    for (const bool force : {false, true}) {
        const UpdateReport report = update(force);
        EXPECT_EQ(report.outcome, CatalogueOutcome::Updated) << report.reason;
        if (!force) {
            EXPECT_NE(report.reason.find(std::string("\"") + c.name + "\" was damaged and is ignored"), std::string::npos)
                << report.reason;
        } else {
            EXPECT_EQ(report.reason, "") << "the run before wrote the value afresh";
        }
    }
    EXPECT_EQ(ReadFile(downloads_ / "comet.cat"), Comets(1));
}

INSTANTIATE_TEST_SUITE_P(Values, DamagedState, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

using orbitrove::testing::HttpAction;
using orbitrove::testing::HttpReply;

struct CutShort {
    const char* name;
    // Receives the flag along with the options so that StopRequest can connect the two. Deadline
    // ignores the flag and only shortens the limit.
    std::function<void(UpdateOptions&, std::atomic<bool>&)> arrange;
    const char* reason;
    bool startsAFailure;  // a stop request is no fault of the source
};

const CutShort kCutShort[] = {
    {"Deadline", [](UpdateOptions& options, std::atomic<bool>&) { options.network.deadline = std::chrono::seconds(1); },
     "took longer than the deadline of 1 s", true},
    {"StopRequest",
     [](UpdateOptions& options, std::atomic<bool>& stop) {
         options.network.interrupted = &stop;
         // Stops at the first received byte, when the staging file may already hold part of a
         // body.
         options.progress = [&stop](std::uint64_t now, std::uint64_t) {
             if (now > 0)
                 stop = true;
         };
     },
     "interrupted", false},
};

class RunCutShort : public CometRuns, public ::testing::WithParamInterface<CutShort> {};

TEST_P(RunCutShort, KeepsTheOldFileAndLeavesNoStagingFile) {
    // A body that begins, then stalls: the catalogue's size cap cannot end it first.
    orbitrove::testing::ScriptedHttpServer server({HttpReply{
        HttpAction::send("HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\n"),
        HttpAction::send(Comets(100)), HttpAction::hold()}});
    setSource(catalog::Kind::Comet, server.url("/c"));
    WriteFile(downloads_ / "comet.cat", kOld);
    // The options hold a pointer to this flag, so it has to live until update has returned.
    std::atomic<bool> stop{false};
    const UpdateReport report = update(false, [&](UpdateOptions& options) { GetParam().arrange(options, stop); });
    EXPECT_EQ(report.outcome, CatalogueOutcome::Failed);
    EXPECT_NE(report.reason.find(GetParam().reason), std::string::npos) << report.reason;
    EXPECT_EQ(ReadFile(downloads_ / "comet.cat"), kOld);
    // The partly written staging file must be gone on both ways out. The catalogue itself is not
    // counted as stray.
    EXPECT_EQ(strayFiles(), std::vector<std::string>{});
    // Only the deadline begins a run of failures. In both cases the outcome is Failed, so the
    // outcome alone does not tell them apart.
    EXPECT_EQ(report.failingSince.has_value(), GetParam().startsAFailure);
}

INSTANTIATE_TEST_SUITE_P(Ways, RunCutShort, ::testing::ValuesIn(kCutShort),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop request is neither a failure nor a success of the source: the history stays as the
// last real attempt left it, so no failure begins, no recovery follows and the source is not
// made to wait an interval for a fetch that never finished.
TEST_F(CometRuns, StopRequestLeavesTheHistoryAsItWas) {
    orbitrove::testing::ScriptedHttpServer server(
        {HttpReply{HttpAction::send("HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\n"),
                   HttpAction::send(Comets(100)), HttpAction::hold()}});
    setSource(catalog::Kind::Comet, server.url("/c"));
    // Some of these are never set below and read as "<absent>", so the comparison also catches a
    // value that the stopped run creates.
    const char* const kValues[] = {"lastAttempt", "lastSuccess", "failingSince", "outcome", "reason", "lastStatus",
                                   "heldUntil", "file"};
    // A failed run before: the stop must not end or extend its run of failures.
    store_.setString(kStateKey, "source", server.url("/c"));
    store_.setString(kStateKey, "outcome", "failed");
    store_.setString(kStateKey, "reason", "HTTP 500");
    store_.setString(kStateKey, "failingSince", "2026-01-02T03:04:05Z");
    store_.setString(kStateKey, "lastAttempt", "2026-01-02T03:04:05Z");
    std::vector<std::string> before;
    for (const char* name : kValues)
        before.push_back(state(name));

    std::atomic<bool> stop{false};
    const UpdateReport stopped = update(false, [&](UpdateOptions& options) {
        options.network.interrupted = &stop;
        // Every call assigns the flag anew. It stays false while only the head has arrived and
        // turns true with the first byte of the body.
        options.progress = [&stop](std::uint64_t now, std::uint64_t) { stop = now > 0; };
    });
    EXPECT_EQ(stopped.reason, "interrupted");
    for (std::size_t i = 0; i < std::size(kValues); ++i)
        EXPECT_EQ(state(kValues[i]), before[i]) << kValues[i];
}

TEST_F(CometRuns, StopRequestKeepsTheRememberedMove) {
    // The replies are used in order: the first run gets a whole catalogue, which makes the move
    // stand, and the second gets a body that begins and then stalls.
    orbitrove::testing::ScriptedHttpServer moved(
        {orbitrove::testing::HttpReply::raw(orbitrove::testing::HttpResponse(200, "OK", Comets(1))),
         HttpReply{HttpAction::send("HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\n"),
                   HttpAction::send(Comets(100)), HttpAction::hold()}});
    http_->setRoutes("{" + movedTo("/old", moved.url("/c")) + "}");
    setSource(catalog::Kind::Comet, http_->url("/old"));
    ASSERT_EQ(update().outcome, CatalogueOutcome::Updated);
    ASSERT_EQ(state("movedTo"), moved.url("/c"));

    std::atomic<bool> stop{false};
    const UpdateReport stopped = update(false, [&](UpdateOptions& options) {
        options.network.interrupted = &stop;
        options.progress = [&stop](std::uint64_t now, std::uint64_t) { stop = now > 0; };
    });
    EXPECT_EQ(stopped.reason, "interrupted");
    EXPECT_EQ(stopped.droppedMove, "");
    // A transfer cut short by a stop request says nothing about the address. The move stays, where
    // RememberedMoveThatFails loses it after a real failure.
    EXPECT_EQ(state("movedTo"), moved.url("/c"));
    // The single comet is from the first run; the hundred that were on their way when the stop
    // came must not replace it.
    EXPECT_EQ(ReadFile(downloads_ / "comet.cat"), Comets(1));
}

}  // namespace moves_and_history_test
}  // namespace orbitrove::update::testing
