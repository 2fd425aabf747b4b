// The transfer through its header, the same on every platform: libcurl on Linux, WinHTTP under
// Wine, against the same scripted routes (RouteScript.h). The words of a failure are each
// library's own, so a case checks them only where both agree; which limit ended a transfer shows
// in how soon it ended. Each platform's own cases stay in its own file: fetch_limits_test.cpp
// (hostile replies scripted byte by byte) and tests/windows/winhttp_transfer_test.cpp (the
// certificate store, proxies, WinHTTP's header limits).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "RouteTransferFixture.h"
#include "update/Transfer.h"

namespace orbitrove::update {
namespace transfer_test {

const std::string& kBody = orbitrove::testing::kRouteBody;
using orbitrove::testing::StringSink;
const std::string kEtag = "\"v1\"";
const std::string kModified = "Wed, 21 Oct 2026 07:28:00 GMT";

using TransferTest = orbitrove::testing::RouteTransferTest;

TEST_F(TransferTest, FollowsTheServerHopByHop) {
    const struct {
        std::string path, etag, lastModified;
        TransferStatus status;
        long code;
        std::string body, movedTo, finalPath, reason;
        bool loop = false;
    } cases[] = {
        {"/plain", "", "", TransferStatus::Complete, 200, kBody, "", "/plain", ""},
        {"/plain", kEtag, "", TransferStatus::NotModified, 304, "", "", "/plain", ""},
        {"/since", "", kModified, TransferStatus::NotModified, 304, "", "", "/since", ""},
        {"/moved", "", "", TransferStatus::Complete, 200, kBody, "/plain", "/plain", ""},
        {"/moved-then-found", "", "", TransferStatus::Complete, 200, kBody, "/found", "/plain", ""},
        {"/chain/5", "", "", TransferStatus::Complete, 200, kBody, "", "/chain/0", ""},
        {"/chain/6", "", "", TransferStatus::Failed, 307, "", "", "/chain/1", "Too many redirects (more than 5)", true},
        {"/loop", "", "", TransferStatus::Failed, 302, "", "", "/loop", "Redirect loop", true},
        {"/no-location", "", "", TransferStatus::Failed, 302, "", "", "/no-location", "without a Location"},
        {"/missing", "", "", TransferStatus::Failed, 404, "", "", "/missing", "HTTP 404 from"},
        {"/short", "", "", TransferStatus::Failed, 200, "", "", "/short", "closed"},
    };
    for (const auto& c : cases) {
        StringSink fresh;
        TransferRequest request;
        request.url = url(c.path);
        request.etag = c.etag;
        request.lastModified = c.lastModified;
        const TransferResult result = FetchOverHttp(request, options, fresh);
        SCOPED_TRACE(c.path + " " + result.reason);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.responseCode, c.code);
        if (c.status == TransferStatus::Complete) {
            EXPECT_EQ(fresh.body, c.body);
            EXPECT_TRUE(fresh.finished);
        } else if (c.code != 200) {
            EXPECT_EQ(fresh.body, "");  // no error page or redirect text in the catalogue
        }
        EXPECT_EQ(result.movedTo, c.movedTo.empty() ? "" : url(c.movedTo));
        EXPECT_EQ(result.finalUrl, url(c.finalPath));
        EXPECT_NE(result.reason.find(c.reason), std::string::npos);
        EXPECT_EQ(result.redirectLoop, c.loop);
    }
}

TEST_F(TransferTest, ReportsTheValidatorsAndRetryAfter) {
    const TransferResult plain = fetch("/plain");
    EXPECT_EQ(plain.etag, kEtag);
    EXPECT_EQ(plain.lastModified, kModified);
    EXPECT_EQ(plain.bodyBytes, kBody.size());
    const TransferResult busy = fetch("/busy");
    EXPECT_EQ(busy.status, TransferStatus::Failed);
    EXPECT_EQ(busy.retryAfter, "120");
}

TEST_F(TransferTest, NamesItselfOrbitrove) {
    ASSERT_EQ(fetch("/agent").status, TransferStatus::Complete);
    EXPECT_EQ(sink.body, UserAgent());
    EXPECT_EQ(sink.body.rfind("Orbitrove/", 0), 0u);
}

// A body that stops coming, or is still coming when the run is interrupted: the speed floor, the
// deadline and the interruption each end it, far sooner than the 60 s of the limits that do not
// apply.
TEST_F(TransferTest, AStalledBodyEndsByTheLimitThatApplies) {
    std::atomic<bool> interrupted{false};
    const struct {
        const char* what;
        std::string path;
        long lowSpeedSeconds;
        std::chrono::seconds deadline;
        bool interrupt;
        std::string reason;
    } cases[] = {
        {"speed floor", "/stall", 1, std::chrono::seconds(60), false, ""},
        {"deadline", "/stall", 60, std::chrono::seconds(1), false, "took longer than the"},
        {"interruption", "/large", 60, std::chrono::seconds(60), true, "interrupted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        interrupted = false;
        options.lowSpeedSeconds = c.lowSpeedSeconds;
        options.deadline = c.deadline;
        options.interrupted = &interrupted;
        StringSink fresh;
        TransferRequest request;
        request.url = url(c.path);
        const auto start = std::chrono::steady_clock::now();
        const TransferResult result = FetchOverHttp(request, options, fresh, [&](std::uint64_t, std::uint64_t) {
            if (c.interrupt)
                interrupted = true;
        });
        EXPECT_EQ(result.status, TransferStatus::Failed);
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
        EXPECT_FALSE(result.reason.empty());
        EXPECT_FALSE(fresh.finished);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    }
}

// A server may stall in any phase of its reply. The deadline and an interruption each end the
// fetch shortly after they come, whatever phase it is in; the 60 s limits that do not apply are
// far beyond the bound. A library may refuse the endless header sooner, on a limit of its own.
TEST_F(TransferTest, AReplyStalledInAnyPhaseEndsByTheDeadlineOrAnInterruption) {
    const std::string silentPort = [&] {
        StringSink port;
        TransferRequest request;
        request.url = url("/silent-port");
        FetchOverHttp(request, options, port);
        return port.body;
    }();
    ASSERT_FALSE(silentPort.empty());
    const struct {
        const char* phase;
        std::string url;
        bool mayBeRefusedSooner = false;
    } cases[] = {
        {"accepts and never replies", "http://127.0.0.1:" + silentPort + "/c"},
        {"before the status line", url("/stall/status")},
        {"inside the header, a byte a second", url("/stall/drip")},
        {"an endless header line", url("/stall/endless-header"), true},
        {"100 000 header lines", url("/stall/many-lines"), true},
        {"inside the body", url("/stall")},
    };
    constexpr auto kDeadline = std::chrono::seconds(2);
    constexpr auto kInterruptAfter = std::chrono::milliseconds(300);
    constexpr auto kSlack = std::chrono::milliseconds(1500);
    options.connectTimeoutSeconds = 60;
    options.lowSpeedSeconds = 60;
    for (const auto& c : cases) {
        for (const bool interrupt : {false, true}) {
            SCOPED_TRACE(std::string(c.phase) + (interrupt ? ", interrupted" : ", deadline"));
            std::atomic<bool> interrupted{false};
            options.interrupted = &interrupted;
            options.deadline = interrupt ? std::chrono::seconds(60) : kDeadline;
            std::thread interrupter;
            if (interrupt)
                interrupter = std::thread([&] {
                    std::this_thread::sleep_for(kInterruptAfter);  // the interruption itself, not a wait for one
                    interrupted = true;
                });
            StringSink fresh;
            TransferRequest request;
            request.url = c.url;
            const auto start = std::chrono::steady_clock::now();
            const TransferResult result = FetchOverHttp(request, options, fresh);
            const auto took = std::chrono::steady_clock::now() - start;
            if (interrupter.joinable())
                interrupter.join();
            EXPECT_EQ(result.status, TransferStatus::Failed);
            const std::string ending = interrupt ? std::string(kInterruptedReason) : "took longer than the";
            if (!c.mayBeRefusedSooner) {
                EXPECT_NE(result.reason.find(ending), std::string::npos) << result.reason;
            }
            EXPECT_LT(took, (interrupt ? std::chrono::milliseconds(kInterruptAfter) : kDeadline) + kSlack)
                << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms, " << result.reason;
            EXPECT_FALSE(fresh.finished);
        }
    }
}

// A validator with a line break or another control byte inside would add a header line of the
// server's choosing to the next request: it is neither kept from a reply nor sent from a state.
TEST_F(TransferTest, KeepsAndSendsOnlyCleanValidators) {
    for (const std::string variant : {"bare-cr", "control"}) {
        SCOPED_TRACE(variant);
        StringSink fresh;
        TransferRequest request;
        request.url = url("/etag/" + variant);
        const TransferResult result = FetchOverHttp(request, options, fresh);
        EXPECT_EQ(result.status, TransferStatus::Complete) << result.reason;
        EXPECT_EQ(result.etag, "");
    }
    TransferRequest stored;
    stored.etag = "\"v1\"\r\nX-Injected: yes";
    stored.lastModified = "Wed, 21 Oct 2026 07:28:00 GMT\rX-Injected: yes";
    const TransferResult echoed = fetch("/echo-headers", stored);
    ASSERT_EQ(echoed.status, TransferStatus::Complete) << echoed.reason;
    EXPECT_EQ(sink.body.find("X-Injected"), std::string::npos) << sink.body;
    EXPECT_EQ(sink.body.find("If-None-Match"), std::string::npos) << sink.body;
    EXPECT_EQ(sink.body.find("If-Modified-Since"), std::string::npos) << sink.body;
}

TEST_F(TransferTest, ASinkFailureEndsTheTransferWithItsReason) {
    struct FullDisk : BodyWriter {
        void write(const char*, std::size_t) override { throw std::runtime_error("No space left on device"); }
        void finish() override {}
    } full;
    TransferRequest request;
    request.url = url("/plain");
    const TransferResult result = FetchOverHttp(request, options, full);
    EXPECT_EQ(result.status, TransferStatus::Failed);
    EXPECT_EQ(result.reason, "No space left on device");
}

}  // namespace transfer_test
}  // namespace orbitrove::update
