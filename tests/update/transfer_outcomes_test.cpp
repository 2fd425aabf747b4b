// What reaches the comet catalogue for each way a source can answer: the file, the exit
// status, the JSON object, and never a leftover temporary file.
#include "UpdaterFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <functional>

namespace orbitrove::update::testing {
namespace transfer_outcomes_test {

// This file's runs of the updater, as a suite of their own.
using OutcomeRun = UpdaterFixture;

// One way for a source to answer and what must come of it. The URL is made by a function because
// the servers' addresses are known only once the fixture has started them. fileAfter is a
// reference, so it must name a constant that outlives the table, such as kOld or kNew, defined
// above it.
struct OutcomeCase {
    const char* name;
    // Arranges the servers and returns the source URL.
    std::function<std::string(orbitrove::testing::RouteServer& https, orbitrove::testing::RouteServer& http)> arrange;
    bool trustTestCa;
    int status;
    const char* outcome;
    // Looked for in the whole output. Successful rows leave it empty, which is found in any text
    // and so checks nothing.
    const char* reasonPart;  // in the JSON reason
    const std::string& fileAfter;
};

// Needs only to differ from anything the servers send: it is never parsed, just compared after the
// run.
const std::string kOld = "old comets\n";
const std::string kNew = Comets(2);
const std::string kNewJson = JsonText(kNew);

// Builds a script with a single route; fields is raw JSON and is not escaped. Route("/c",
// "\"status\": 500") gives {"/c": {"status": 500}}. A script with two routes is written out by
// hand.
std::string Route(const std::string& path, const std::string& fields) {
    return "{\"" + path + "\": {" + fields + "}}";
}

// Rows that succeed exit with 0 and leave kNew; rows that fail exit with 1 and leave kOld, byte
// for byte.
const OutcomeCase kCases[] = {
    {"PlainFetch",
     [](auto& https, auto&) {
         https.setRoutes(Route("/c", "\"body\": \"" + kNewJson + "\""));
         return https.url("/c");
     },
     true, 0, "updated", "", kNew},
    {"HttpRedirectedToHttpsOnAnotherPortIsFollowed",
     [](auto& https, auto& http) {
         https.setRoutes(Route("/c", "\"body\": \"" + kNewJson + "\""));
         http.setRoutes(Route("/c", "\"status\": 302, \"location\": \"" + https.url("/c") + "\""));
         return http.url("/c");
     },
     true, 0, "updated", "", kNew},
    {"CompressedTransferEncodingDecoded",
     [](auto& https, auto&) {
         // The file is still expected to equal kNew, so the bytes must be decoded before they are
         // checked and written.
         https.setRoutes(Route("/c", "\"body\": \"" + kNewJson + "\", \"compress\": true"));
         return https.url("/c");
     },
     true, 0, "updated", "", kNew},
    // The whole reply arrives at once as many small TLS records and the server keeps the
    // connection open: every record is read, none waits on a socket that has nothing more.
    {"RecordsArrivingTogetherAreAllRead",
     [](auto& https, auto&) {
         https.setRoutes(Route("/c", "\"body\": \"" + kNewJson + "\", \"together\": true"));
         return https.url("/c");
     },
     true, 0, "updated", "", kNew},
    {"RedirectLoopEnds",
     [](auto& https, auto&) {
         // The loop takes two hops, /a to /b and back, so comparing each target only with the
         // address that sent it would not find it.
         https.setRoutes("{\"/a\": {\"location\": \"" + https.url("/b") + "\"}, \"/b\": {\"location\": \"" +
                         https.url("/a") + "\"}}");
         return https.url("/a");
     },
     true, 1, "failed", "Redirect loop", kOld},
    {"HttpsDownToHttpRefused",
     [](auto& https, auto& http) {
         // The http server does offer a good catalogue: the old file stays only because the hop
         // down from https is refused, not because there was nothing to fetch.
         http.setRoutes(Route("/c", "\"body\": \"" + kNewJson + "\""));
         https.setRoutes(Route("/c", "\"location\": \"" + http.url("/c") + "\""));
         return https.url("/c");
     },
     true, 1, "failed", "Refused redirect from https down to http://", kOld},
    {"UnknownCertificateAuthorityRefused",
     [](auto& https, auto&) {
         // The same source as PlainFetch; only trustTestCa differs, so the certificate alone
         // decides.
         https.setRoutes(Route("/c", "\"body\": \"" + kNewJson + "\""));
         return https.url("/c");
     },
     false, 1, "failed", "certificate", kOld},
    {"NotFound",
     [](auto& https, auto&) { return https.url("/missing"); }, true, 1, "failed", "HTTP 404", kOld},
    {"ServerError",
     [](auto& https, auto&) {
         https.setRoutes(Route("/c", "\"status\": 500, \"body\": \"oops\""));
         return https.url("/c");
     },
     true, 1, "failed", "HTTP 500", kOld},
    {"PageOfHtmlInA200",
     [](auto& https, auto&) {
         // The status is 200, so nothing in the transfer gives this away: the page has to be
         // refused by the check of its content.
         https.setRoutes(Route("/c", "\"body\": \"<!DOCTYPE html>\\n<html><body>Please sign in</body></html>\\n\""));
         return https.url("/c");
     },
     true, 1, "failed", "SkyMap comet catalogue: line 1: an HTML or XML page", kOld},
    {"BodyCutShort",
     [](auto& https, auto&) {
         https.setRoutes(Route("/c", "\"body\": \"" + kNewJson + "\", \"cut\": 4"));
         return https.url("/c");
     },
     true, 1, "failed", "transfer closed with", kOld},
    // libcurl's own words once, not its code's general text before them.
    {"ConnectionRefused",
     [](auto&, auto&) {
         // Finds a port that refuses connections. Port 0 in the zeroed address lets the kernel
         // pick a free one, getsockname reads back which, and the socket is closed without ever
         // listening.
         const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
         sockaddr_in address{};
         address.sin_family = AF_INET;
         address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
         socklen_t length = sizeof address;
         ::bind(probe, reinterpret_cast<sockaddr*>(&address), length);
         ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
         ::close(probe);  // nobody listens there now
         // The port comes back in network byte order, hence ntohs. This row's expected text starts
         // at the "reason" key, so it also fixes how the reason begins.
         return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/c";
     },
     true, 1, "failed", "\"reason\":\"Failed to connect to 127.0.0.1 port", kOld},
    {"StalledServerEndedByTheLowSpeedLimit",
     [](auto& https, auto&) {
         // Ends soon because the test sets LowSpeedSeconds to 1.
         https.setRoutes(Route("/c", "\"body\": \"" + kNewJson + "\", \"stall\": 4"));
         return https.url("/c");
     },
     true, 1, "failed", "too slow", kOld},
};

class TransferOutcomes : public UpdaterFixture, public ::testing::WithParamInterface<OutcomeCase> {};

// Each row starts with an old file in place, because the main promise is about that file: replaced
// whole on success, untouched on failure.
TEST_P(TransferOutcomes, LeaveTheRightFileAndReportIt) {
    const OutcomeCase& c = GetParam();
    WriteFile(downloads_ / "comet.cat", kOld);
    setSource(catalog::Kind::Comet, c.arrange(*https_, *http_));
    store_.setDword(std::string(kUpdaterKey), "LowSpeedSeconds", 1);
    const RunResult result = run({"comet", "--json"}, c.trustTestCa);

    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(ReadFile(downloads_ / "comet.cat"), c.fileAfter);
    // Checked on success as well as failure: a finished update must have moved its temporary file
    // away, and a failed one must have removed it.
    EXPECT_EQ(strayFiles(), std::vector<std::string>{});
    // Kind, file and outcome are matched as one run of text, so their order in the JSON is fixed
    // too.
    EXPECT_NE(result.out.find("\"kind\":\"comet\",\"file\":\"" + (downloads_ / "comet.cat").string() +
                              "\",\"outcome\":\"" + c.outcome + "\""),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(c.reasonPart), std::string::npos) << result.out;
    // The object must stay on one line for scripts that read the output line by line.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << "one object per catalogue";
    if (c.status != 0) {
        EXPECT_NE(result.err.find("comet.cat: failed, old file kept"), std::string::npos) << result.err;
    }
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sources, TransferOutcomes, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutcomeRun, SentRequestNamesOrbitroveAndItsVersion) {
    https_->setRoutes(Route("/c", "\"body\": \"" + kNewJson + "\""));
    setSource(catalog::Kind::Comet, https_->url("/c"));
    ASSERT_EQ(run({"comet"}).status, 0);
    // An assertion that stops the test, since the next line reads the first request.
    ASSERT_EQ(https_->requests().size(), 1u);
    EXPECT_NE(https_->requests()[0].find("\"user-agent\": \"Orbitrove/1.2 orbitrove-update\""), std::string::npos)
        << https_->requests()[0];
}

}  // namespace transfer_outcomes_test
}  // namespace orbitrove::update::testing
