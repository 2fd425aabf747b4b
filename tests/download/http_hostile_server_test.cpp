// The HTTP client against servers that misbehave on purpose: replies that never end a line,
// informational replies before the final one, a body that drips in.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "RecordingTransferEvents.h"
#include "ScriptedHttpServer.h"
#include "download/net/HttpClient.h"
#include "ports/Pump.h"

namespace http_hostile_server_test {

using namespace std::chrono_literals;
using orbitrove::download::net::HttpClient;
using orbitrove::download::net::HttpProtocolError;
using orbitrove::download::net::HttpSocketError;
using orbitrove::download::net::NetTimeouts;
using orbitrove::testing::HttpAction;
using orbitrove::testing::HttpReply;
using orbitrove::testing::HttpResponse;
using orbitrove::testing::RecordingTransferEvents;
using orbitrove::testing::SampleBody;
using orbitrove::testing::ScriptedHttpServer;

// The process's peak resident memory in KiB (VmHWM).
long PeakKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}
// Resets the peak to the present size, and returns it.
long ResetPeakKiB() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return PeakKiB();
}

class HttpHostileServerTest : public ::testing::Test {
protected:
    NetTimeouts timeouts{5000ms, 5000ms, 20ms};
    orbitrove::ports::NoPump pump;
    RecordingTransferEvents events;
};

// 64 MiB of a line that never ends, in any of the three places of a chunked reply that hold one:
// the client must give up after a bounded buffer, not keep it all.
TEST_F(HttpHostileServerTest, LinesThatNeverEndAreRefusedWithinBoundedMemory) {
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* name;
        std::string start;
        char filler;
    };
    const Case cases[] = {
        {"chunk extension", head + "5;ext=", 'a'},
        {"trailer", head + "5\r\nhello\r\n0\r\nX-Trailer: ", 'b'},
        {"leading zeros of a chunk size", head, '0'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHttpServer server(
            {HttpReply{HttpAction::send(c.start), HttpAction::repeat(std::string(1 << 20, c.filler), 64)}});
        HttpClient client(pump, events, timeouts);
        const long before = ResetPeakKiB();
        ASSERT_GT(before, 0) << "no VmHWM in /proc/self/status";
        EXPECT_THROW(client.get(server.url("/")), HttpProtocolError);
        EXPECT_LT(PeakKiB() - before, 16 * 1024) << "KiB of peak memory grown";
    }
}

TEST_F(HttpHostileServerTest, InformationalRepliesBeforeTheFinalOneAreSkipped) {
    const std::string body = SampleBody(20000);
    const std::string early = "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n";
    const std::string proceed = "HTTP/1.1 100 Continue\r\n\r\n";
    for (const std::string& before : {proceed, early, proceed + early}) {
        SCOPED_TRACE(before);
        events.events.clear();
        ScriptedHttpServer server({HttpReply::raw(before + HttpResponse(200, "OK", body))});
        HttpClient client(pump, events, timeouts);
        EXPECT_EQ(client.get(server.url("/")), body);
        EXPECT_EQ(events.events.front(), "begin 20000");
        EXPECT_EQ(events.events.back(), "end");
    }
    // The status that counts is the final one.
    ScriptedHttpServer server({HttpReply::raw(proceed + HttpResponse(404, "Not Found", "gone"))});
    HttpClient client(pump, events, timeouts);
    EXPECT_THROW(client.get(server.url("/")), HttpProtocolError);
}

// A byte every 20 ms keeps the idle limit (5 s) from ever firing; the speed floor ends it.
TEST_F(HttpHostileServerTest, ABodyThatDripsBelowTheSpeedFloorFails) {
    timeouts.lowSpeedTime = 300ms;
    timeouts.lowSpeedBytes = 1000;
    HttpReply dripping{HttpAction::send("HTTP/1.1 200 OK\r\nContent-Length: 150\r\n\r\n")};
    for (int i = 0; i < 150; ++i) {
        dripping.actions.push_back(HttpAction::send("x"));
        dripping.actions.push_back(HttpAction::pause(20ms));
    }
    ScriptedHttpServer server({dripping});
    HttpClient client(pump, events, timeouts);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(client.get(server.url("/")), HttpSocketError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms);
    EXPECT_EQ(events.events.back(), "end");

    // A body that arrives at speed passes the same floor.
    ScriptedHttpServer fast({HttpReply::raw(HttpResponse(200, "OK", SampleBody(100000)))});
    EXPECT_EQ(client.get(fast.url("/")), SampleBody(100000));
}

}  // namespace http_hostile_server_test
