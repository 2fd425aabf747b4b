// The fetch against a hostile server: replies that never end, a flag that stops the run, an
// overlong header line, and validators that would inject a header line if sent back raw.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "ScriptedHttpServer.h"
#include "update/HeaderValues.h"
#include "update/Transfer.h"

namespace orbitrove::update {
namespace fetch_limits_test {

using orbitrove::testing::HttpAction;
using orbitrove::testing::HttpReply;
using orbitrove::testing::ScriptedHttpServer;

// Runs FetchOverHttp against a scripted server whose replies are written out byte by byte, and
// checks the status and reason each transfer ends with. Bodies go to CountingSink, which keeps
// only their size, so a stream without end costs no memory. Endless and Trickle build replies that
// the client has to break off, through the deadline or the interrupt flag. The validator table
// serves two tests: what a reply may hand back, and what a request may send. Tests that look at
// the recorded requests stop the server first.
class CountingSink : public BodyWriter {
public:
    void write(const char*, std::size_t size) override { bytes += size; }
    void finish() override {}
    std::uint64_t bytes = 0;
};

// A header that announces far more than will ever come; the body then streams without end.
std::string EndlessHead(int status, const std::string& extra = "") {
    // The extra text goes in before the blank line that closes the head, so it must bring its own
    // line end, as "Location: /next\r\n" does.
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: 1000000000000\r\n" + extra + "\r\n";
}

const std::string kBlock(16384, 'x');

HttpReply Endless(int status, const std::string& extra = "") {
    // The repeat count is the largest size_t, in practice no end at all: the client has to be the
    // one that hangs up.
    return HttpReply{HttpAction::send(EndlessHead(status, extra)), HttpAction::repeat(kBlock, ~std::size_t{0})};
}

// 150 bytes every 100 ms: 1500 B/s, above the low-speed floor, so only the deadline ends it.
HttpReply Trickle() {
    HttpReply reply{HttpAction::send(EndlessHead(200))};
    // 600 rounds of 100 ms last at least 60 s, so the script cannot run out before a deadline of 1
    // s does.
    for (int i = 0; i < 600; ++i) {
        reply.actions.push_back(HttpAction::send(std::string(150, 'x')));
        reply.actions.push_back(HttpAction::pause(std::chrono::milliseconds(100)));
    }
    return reply;
}

TransferRequest Get(const std::string& url) {
    TransferRequest request;
    request.url = url;
    return request;
}

NetworkOptions ShortDeadline() {
    NetworkOptions options;
    // Only the deadline is shortened. The other limits keep their defaults, and the tests look for
    // this "1 s" in the reason.
    options.deadline = std::chrono::seconds(1);
    return options;
}

struct EndlessCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within the table.
    const char* name;
    HttpReply reply;
};

class EndlessReplies : public ::testing::TestWithParam<EndlessCase> {};

TEST_P(EndlessReplies, EndAtTheDeadline) {
    ScriptedHttpServer server({GetParam().reply});
    CountingSink sink;
    const TransferResult result = FetchOverHttp(Get(server.url("/c")), ShortDeadline(), sink);
    EXPECT_EQ(result.status, TransferStatus::Failed);
    EXPECT_NE(result.reason.find("took longer than the deadline of 1 s"), std::string::npos) << result.reason;
}

// The deadline must cover bodies whose content is of no use too: the page of a 500 and the body
// that comes with a redirect.
INSTANTIATE_TEST_SUITE_P(
    Hostile, EndlessReplies,
    ::testing::Values(EndlessCase{"Catalogue", Endless(200)}, EndlessCase{"ErrorPage", Endless(500)},
                      EndlessCase{"RedirectBody", Endless(302, "Location: /next\r\n")},
                      EndlessCase{"TrickleAboveTheSpeedFloor", Trickle()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FetchOverHttp, DeadlineCountsEveryHopTogether) {
    // Each hop alone stays well inside the deadline; the chain does not.
    HttpReply slowRedirect{HttpAction::pause(std::chrono::milliseconds(700)),
                           HttpAction::send("HTTP/1.1 302 X\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n")};
    // With 700 ms a hop, the deadline of 1 s falls into the second pause, between 0.7 s and 1.4 s.
    // A deadline started afresh for each hop would not be reached by any of these replies.
    ScriptedHttpServer server({slowRedirect, slowRedirect, slowRedirect});
    CountingSink sink;
    const TransferResult result = FetchOverHttp(Get(server.url("/c")), ShortDeadline(), sink);
    EXPECT_EQ(result.status, TransferStatus::Failed);
    EXPECT_NE(result.reason.find("took longer than the deadline"), std::string::npos) << result.reason;
}

TEST(FetchOverHttp, RaisedFlagEndsTheTransferFromTheProgressCallback) {
    ScriptedHttpServer server({Endless(200)});
    std::atomic<bool> interrupted{false};
    NetworkOptions options;
    options.interrupted = &interrupted;
    CountingSink sink;
    const TransferResult result = FetchOverHttp(Get(server.url("/c")), options, sink, [&](std::uint64_t now, std::uint64_t) {
        // Raised at the first received byte, from inside the transfer's own callback. The body
        // never ends, so the flag has to be noticed while data still flows.
        if (now > 0)
            interrupted = true;
    });
    EXPECT_EQ(result.status, TransferStatus::Failed);
    EXPECT_EQ(result.reason, kInterruptedReason);
    EXPECT_GT(sink.bytes, 0u);
}

TEST(FetchOverHttp, RaisedFlagEndsAStalledTransferFromAnotherThread) {
    // Some bytes, then silence: only the flag can end it before the limits.
    ScriptedHttpServer server({HttpReply{HttpAction::send(EndlessHead(200) + "abc"), HttpAction::hold()}});
    std::atomic<bool> interrupted{false};
    NetworkOptions options;
    options.interrupted = &interrupted;
    std::promise<void> started;
    // The progress callback can come many times and the line after the fetch fulfils the promise
    // as well, but a second set_value throws. Both places therefore go through this one flag.
    std::once_flag once;
    std::thread signaller([&, future = started.get_future()]() mutable {
        future.wait();
        interrupted = true;
    });
    CountingSink sink;
    const TransferResult result = FetchOverHttp(Get(server.url("/c")), options, sink, [&](std::uint64_t now, std::uint64_t) {
        if (now > 0)
            std::call_once(once, [&] { started.set_value(); });
    });
    std::call_once(once, [&] { started.set_value(); });  // releases the thread whatever happened
    // Joined before the checks: destroying a joinable thread ends the program, and the thread uses
    // variables of this scope.
    signaller.join();
    server.stop();
    EXPECT_EQ(result.reason, kInterruptedReason);
    // Just the "abc" sent along with the head, which shows that the transfer had begun before it
    // was stopped.
    EXPECT_EQ(sink.bytes, 3u);
}

TEST(FetchOverHttp, OverlongHeaderLineIsNamed) {
    const std::string line = "X-Filler: " + std::string(200 * 1024, 'a') + "\r\n";
    ScriptedHttpServer server({HttpReply::raw("HTTP/1.1 200 OK\r\n" + line + "Content-Length: 3\r\n\r\nabc")});
    CountingSink sink;
    const TransferResult result = FetchOverHttp(Get(server.url("/c")), NetworkOptions{}, sink);
    EXPECT_EQ(result.status, TransferStatus::Failed);
    EXPECT_NE(result.reason.find("server sent a header line longer than 100 KiB"), std::string::npos)
        << result.reason;
    // A line over the limit is no shortage of memory, and the reason must not suggest one.
    EXPECT_EQ(result.reason.find("memory"), std::string::npos) << result.reason;
}

struct ValidatorCase {
    const char* name;
    std::string etag;
    std::string lastModified;
    // Kept apart from the date's flag because one may pass while the other is dropped: in
    // SpaceInsideATag the tag goes and the date stays.
    bool etagKept;
    bool lastModifiedKept;
};

// A tab passes in a date, but a space inside a tag does not. In Overlong, the two quotes and the
// five characters of "Tue, " are what take the values past kLongestValidator. The last date is
// split into two literals because a hex escape takes in every hex digit that follows, and the "c"
// of "Dec" is one.
const ValidatorCase kValidators[] = {
    {"Clean", "\"v1\"", "Tue, 15 Dec 2026 06:00:00 GMT", true, true},
    {"WeakTag", "W/\"v1\"", "Tue,\t15 Dec 2026 06:00:00 GMT", true, true},
    {"BareCarriageReturn", "\"v1\"\rX-Injected: 1", "Tue, 15 Dec 2026\rX-Injected: 1", false, false},
    {"ControlByte", std::string("\"v\x01\""), std::string("Tue, 15 Dec \x7f 2026"), false, false},
    {"SpaceInsideATag", "\"v 1\"", "Tue, 15 Dec 2026 06:00:00 GMT", false, true},
    {"Overlong", "\"" + std::string(kLongestValidator, 'a') + "\"", "Tue, " + std::string(kLongestValidator, '1'),
     false, false},
    {"NonAscii", "\"v\xc3\xa9\"", "Tue, 15 D\xc3\xa9" "c 2026", false, false},
};

class ReplyValidators : public ::testing::TestWithParam<ValidatorCase> {};

TEST_P(ReplyValidators, AreKeptOnlyWhenCleanHeaderValues) {
    const ValidatorCase& c = GetParam();
    ScriptedHttpServer server({HttpReply::raw("HTTP/1.1 200 OK\r\nETag: " + c.etag + "\r\nLast-Modified: " +
                                              c.lastModified + "\r\nContent-Length: 3\r\n\r\nabc")});
    CountingSink sink;
    const TransferResult result = FetchOverHttp(Get(server.url("/c")), NetworkOptions{}, sink);
    // A bad validator does not spoil the reply: the body still counts as complete, and only the
    // validator is left out.
    ASSERT_EQ(result.status, TransferStatus::Complete) << result.reason;
    EXPECT_EQ(result.etag, c.etagKept ? c.etag : "");
    // A length of 0 makes substr return an empty string, which is what a dropped date must come
    // back as.
    EXPECT_EQ(result.lastModified, c.lastModified.substr(0, c.lastModifiedKept ? std::string::npos : 0));
}

TEST_P(ReplyValidators, StoredOnesAreSentOnlyWhenClean) {
    const ValidatorCase& c = GetParam();
    ScriptedHttpServer server({HttpReply::raw("HTTP/1.1 304 Not Modified\r\n\r\n")});
    CountingSink sink;
    TransferRequest request = Get(server.url("/c"));
    request.etag = c.etag;
    request.lastModified = c.lastModified;
    // The 304 is passed on as NotModified even when both validators were withheld, as in NonAscii.
    // Weighing it against a file in place is left to the caller.
    EXPECT_EQ(FetchOverHttp(request, NetworkOptions{}, sink).status, TransferStatus::NotModified);
    server.stop();
    const std::string sent = server.requests().at(0);
    EXPECT_EQ(sent.find("X-Injected"), std::string::npos) << sent;
    // Compares two booleans, so a clean tag that was withheld fails just as a bad one that was
    // sent does.
    EXPECT_EQ(sent.find("If-None-Match: " + c.etag + "\r\n") != std::string::npos, c.etagKept) << sent;
    EXPECT_EQ(sent.find("If-Modified-Since: " + c.lastModified + "\r\n") != std::string::npos, c.lastModifiedKept)
        << sent;
}

INSTANTIATE_TEST_SUITE_P(Values, ReplyValidators, ::testing::ValuesIn(kValidators),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace fetch_limits_test
}  // namespace orbitrove::update
