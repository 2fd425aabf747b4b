#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "RecordingTransferEvents.h"
#include "ScriptedHttpServer.h"
#include "SocketResets.h"
#include "download/net/HttpClient.h"
#include "ports/Pump.h"

namespace http_client_test {

using namespace std::chrono_literals;
using orbitrove::download::net::NetTimeouts;
using orbitrove::download::net::BuildHttpRequest;
using orbitrove::download::net::HttpClient;
using orbitrove::download::net::HttpError;
using orbitrove::download::net::HttpProtocolError;
using orbitrove::download::net::HttpSocketError;
using orbitrove::download::net::ParseHttpUrl;
using orbitrove::testing::ChunkedResponse;
using orbitrove::testing::HttpAction;
using orbitrove::testing::HttpReply;
using orbitrove::testing::HttpResponse;
using orbitrove::testing::RecordingTransferEvents;
using orbitrove::testing::ScriptedHttpServer;
using orbitrove::testing::ResetAlwaysSeenAsReset;
using orbitrove::testing::SampleBody;

const std::string kHeaderTail = "Accept: text/html, */*\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n";

// ---- the URL and the request -------------------------------------------------------------

struct UrlCase {
    std::string url;
    std::string host;
    std::uint16_t port;
    std::string target;
    std::string hostHeader;
};

TEST(HttpUrl, TakesTheUrlApartAndBuildsExactlyThreeHeaders) {
    const std::vector<UrlCase> cases = {
        {"http://example.org/cat/comet.txt?x=1&y=2#top", "example.org", 80, "/cat/comet.txt?x=1&y=2", "example.org"},
        {"http://example.org", "example.org", 80, "/", "example.org"},
        {"http://example.org?q=1", "example.org", 80, "/?q=1", "example.org"},
        {"http://example.org#frag/x?y", "example.org", 80, "/", "example.org"},
        {"http:\\\\example.org\\dir\\file.cat", "example.org", 80, "/dir/file.cat", "example.org"},
        {"http://Example.org:8080/a b?c d", "Example.org", 8080, "/a%20b?c%20d", "Example.org:8080"},
        {"http://example.org:80/x", "example.org", 80, "/x", "example.org"},
        {"http://user:secret@example.org/x", "example.org", 80, "/x", "example.org"},
        {"http://[::1]:8080/x", "::1", 8080, "/x", "[::1]:8080"},
        {"http:/example.org/x", "example.org", 80, "/x", "example.org"},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        const auto parsed = ParseHttpUrl(c.url);
        EXPECT_EQ(parsed.host, c.host);
        EXPECT_EQ(parsed.port, c.port);
        EXPECT_EQ(parsed.target, c.target);
        EXPECT_EQ(BuildHttpRequest(parsed), "GET " + c.target + " HTTP/1.1\r\nHost: " + c.hostHeader + "\r\n" + kHeaderTail);
    }
}

TEST(HttpUrl, RefusesUrlsThatCannotBeRequested) {
    for (const std::string& url : std::vector<std::string>{"http://", "http:///x", "http://host:0/", "http://host:65536/", "http://host:8x/",
                                  "ftp://host/", "http://exa\r\nmple.org/", "http://example.org/a\r\nX-Injected: 1",
                                  "http://example.org/a\x7f", "http://example.org/\tx", "http://example.org/#\n",
                                  std::string("http://example.org/a\0b", 22)}) {
        SCOPED_TRACE(url);
        EXPECT_THROW(ParseHttpUrl(url), HttpProtocolError);
    }
}

// ---- exchanges with the scripted server --------------------------------------------------

class HttpClientTest : public ::testing::Test {
protected:
    NetTimeouts timeouts{5000ms, 5000ms, 20ms};
    int pumps = 0;
    std::function<void()> onPump;
    orbitrove::ports::CallbackPump pump{[this] {
        ++pumps;
        if (onPump)
            onPump();
    }};
    RecordingTransferEvents events;

    HttpClient makeClient(std::uint64_t bodyLimit = 256ull << 20) { return HttpClient(pump, events, timeouts, bodyLimit); }

    // One begin with the maximum, work with a growing total in blocks of at most 8192 bytes
    // ending at the body's size, and one end.
    void expectOneTransfer(std::int32_t maximum, std::size_t size) {
        ASSERT_GE(events.events.size(), 2u);
        EXPECT_EQ(events.events.front(), "begin " + std::to_string(maximum));
        EXPECT_EQ(events.events.back(), "end");
        long previous = 0;
        for (std::size_t i = 1; i + 1 < events.events.size(); ++i) {
            const std::string& event = events.events[i];
            ASSERT_EQ(event.rfind("work ", 0), 0u) << event;
            const long count = std::stol(event.substr(5));
            EXPECT_GT(count, previous);
            EXPECT_LE(count - previous, 8192);
            previous = count;
        }
        EXPECT_EQ(previous, static_cast<long>(size));
    }
};

TEST_F(HttpClientTest, SendsExactlyTheRequestBytes) {
    ScriptedHttpServer server({HttpReply::raw(HttpResponse(200, "OK", "a")), HttpReply::raw(HttpResponse(200, "OK", "b"))});
    HttpClient client = makeClient();
    EXPECT_EQ(client.get(server.url("/data/comet.cat?kind=comet&x=a b#part")), "a");
    EXPECT_EQ(client.get(server.url("")), "b");
    server.stop();
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0], "GET /data/comet.cat?kind=comet&x=a%20b HTTP/1.1\r\n" + host + kHeaderTail);
    EXPECT_EQ(server.requests()[1], "GET / HTTP/1.1\r\n" + host + kHeaderTail);
}

struct BodyCase {
    const char* name;
    HttpReply reply;
    std::string body;
    std::int32_t maximum;
};

TEST_F(HttpClientTest, ReadsEveryBodyFramingAsOneTransfer) {
    const std::string big = SampleBody(100000);
    const std::string small = SampleBody(30000);
    const std::string large = SampleBody(12 << 20);  // grows through several reallocations
    const std::vector<BodyCase> cases = {
        {"large, length unknown", HttpReply::raw("HTTP/1.1 200 OK\r\n\r\n" + large), large, 0},
        {"large, content-length", HttpReply::raw(HttpResponse(200, "OK", large)), large, 12 << 20},
        {"content-length", HttpReply::raw(HttpResponse(200, "OK", big)), big, 100000},
        {"many small chunks", HttpReply::raw(ChunkedResponse(200, "OK", small, 100)), small, 0},
        {"chunks larger than a block", HttpReply::raw(ChunkedResponse(200, "OK", big, 30000)), big, 0},
        {"close-delimited", HttpReply::raw("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" + big), big, 0},
        {"close-delimited HTTP/1.0", HttpReply::raw("HTTP/1.0 200 OK\r\n\r\n" + small), small, 0},
        {"empty", HttpReply::raw(HttpResponse(200, "OK", "")), "", 0},
        {"204 no content", HttpReply::raw("HTTP/1.1 204 No Content\r\n\r\n"), "", 0},
        {"trickled",
         HttpReply{HttpAction::send("HTTP/1.1 200 OK\r\nContent-"), HttpAction::pause(60ms),
                   HttpAction::send("Length: 30000\r\n\r\n" + small.substr(0, 10)), HttpAction::pause(60ms),
                   HttpAction::send(small.substr(10))},
         small, 30000},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        events.events.clear();
        ScriptedHttpServer server({c.reply});
        HttpClient client = makeClient();
        EXPECT_TRUE(client.get(server.url("/x")) == c.body);
        expectOneTransfer(c.maximum, c.body.size());
    }
}

TEST_F(HttpClientTest, PumpsBetweenSlicesAndAfterEveryBlock) {
    const std::string body = SampleBody(50000);
    ScriptedHttpServer server({HttpReply{HttpAction::pause(200ms), HttpAction::send(HttpResponse(200, "OK", body))}});
    HttpClient client = makeClient();
    EXPECT_EQ(client.get(server.url("/")), body);
    const auto works = static_cast<int>(events.events.size()) - 2;
    // 200 ms of silence in slices of 20 ms, plus one pump after every block.
    EXPECT_GE(pumps, works + 5);
}

enum class Family { Socket, Protocol };

struct FailureCase {
    const char* name;
    HttpReply reply;
    Family family;
    int status;                  // of a reply that was read whole, else 0
    std::vector<std::string> transfer;  // the events, or {"begin N", "...", "end"} for a body read in blocks
};

TEST_F(HttpClientTest, SortsFailuresIntoTheTwoFamilies) {
    const std::string page = "<html><body>Not Found</body></html>" + SampleBody(20000);
    const std::vector<FailureCase> cases = {
        {"404 with an error page", HttpReply::raw(HttpResponse(404, "Not Found", page)), Family::Protocol, 404,
         {"begin " + std::to_string(page.size()), "...", "end"}},
        {"301 not followed", HttpReply::raw(HttpResponse(301, "Moved", "moved", {"Location: http://127.0.0.1:1/"})),
         Family::Protocol, 301, {"begin 5", "work 5", "end"}},
        {"200 with Location", HttpReply::raw(HttpResponse(200, "OK", "x", {"Location: /elsewhere"})),
         Family::Protocol, 200, {"begin 1", "work 1", "end"}},
        {"500 chunked", HttpReply::raw(ChunkedResponse(500, "Oops", page, 1000)), Family::Protocol, 500,
         {"begin 0", "...", "end"}},
        {"close before the declared length",
         HttpReply::raw("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(500, 'x')), Family::Protocol, 0,
         {"begin 1000", "...", "end"}},
        {"close inside the headers", HttpReply::raw("HTTP/1.1 200 OK\r\nContent-Le"), Family::Protocol, 0, {}},
        {"close without a reply", HttpReply{HttpAction::close()}, Family::Protocol, 0, {}},
        {"not HTTP", HttpReply::raw("220 ftp.example.org FTP server ready\r\n"), Family::Protocol, 0, {}},
        {"reset before the reply", HttpReply{HttpAction::reset()}, Family::Socket, 0, {}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        events.events.clear();
        ScriptedHttpServer server({c.reply});
        HttpClient client = makeClient();
        try {
            client.get(server.url("/comet.cat"));
            ADD_FAILURE() << "no failure";
        } catch (const HttpSocketError&) {
            EXPECT_EQ(c.family, Family::Socket);
        } catch (const HttpProtocolError& error) {
            if (c.family != Family::Socket || ResetAlwaysSeenAsReset()) {
                EXPECT_EQ(c.family, Family::Protocol);
                EXPECT_EQ(error.status, c.status);
            }
        }
        if (c.transfer.size() == 3 && c.transfer[1] == "...") {
            ASSERT_GE(events.events.size(), 3u);
            EXPECT_EQ(events.events.front(), c.transfer.front());
            EXPECT_EQ(events.events.back(), "end");
            EXPECT_EQ(std::count(events.events.begin(), events.events.end(), "end"), 1);
        } else {
            EXPECT_EQ(events.events, c.transfer);
        }
    }
}

TEST_F(HttpClientTest, ResetMidBodyIsSocketLevelAndEndsTheTransfer) {
    const std::string body = SampleBody(20000);
    const std::string reply = HttpResponse(200, "OK", body);
    ScriptedHttpServer server({HttpReply{HttpAction::send(reply.substr(0, reply.size() - 5000)),
                                         HttpAction::awaitSignal(), HttpAction::reset()}});
    // The server resets only once the client has received part of the body.
    onPump = [&] {
        if (events.lastCount > 0)
            server.signal();
    };
    HttpClient client = makeClient();
    if (ResetAlwaysSeenAsReset())
        EXPECT_THROW(client.get(server.url("/")), HttpSocketError);
    else
        EXPECT_THROW(client.get(server.url("/")), HttpError);
    expectOneTransfer(20000, body.size() - 5000);
}

TEST_F(HttpClientTest, ServerThatNeverAnswersExpiresAsSocketLevel) {
    timeouts.idle = 300ms;
    ScriptedHttpServer server({HttpReply::silent()});
    HttpClient client = makeClient();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(client.get(server.url("/")), HttpSocketError);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, 300ms);
    EXPECT_LT(elapsed, 3000ms);
    EXPECT_GE(pumps, 5);  // the window was serviced while it waited
    EXPECT_TRUE(events.events.empty());
}

TEST_F(HttpClientTest, SilenceBetweenBlocksCountsFromTheLastByte) {
    timeouts.idle = 1000ms;
    const std::string body = SampleBody(4000);
    const std::string reply = HttpResponse(200, "OK", body);
    HttpReply slow;
    for (std::size_t at = 0; at < reply.size(); at += reply.size() / 4 + 1) {
        slow.actions.push_back(HttpAction::send(reply.substr(at, reply.size() / 4 + 1)));
        slow.actions.push_back(HttpAction::pause(400ms));
    }
    ScriptedHttpServer server({slow});
    HttpClient client = makeClient();
    EXPECT_EQ(client.get(server.url("/")), body);
}

TEST_F(HttpClientTest, ConnectFailuresAreSocketLevelAndDoNotPump) {
    HttpClient client = makeClient();
    const std::string refused = "http://127.0.0.1:" + std::to_string(orbitrove::testing::UnusedLoopbackPort()) + "/";
    for (const std::string& url : {refused, std::string("http://orbitrove-test.invalid/comet.cat")}) {
        SCOPED_TRACE(url);
        EXPECT_THROW(client.get(url), HttpSocketError);
    }
    EXPECT_EQ(pumps, 0);
    EXPECT_TRUE(events.events.empty());
}

TEST_F(HttpClientTest, ConnectTimeLimitIsSocketLevel) {
    // A listener whose accept queue is full: the kernel drops further handshakes, so the next
    // connection attempt hangs until the client's own limit.
    using boost::asio::ip::tcp;
    boost::asio::io_context io;
    tcp::acceptor listener(io, tcp::v4());
    listener.bind(tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    listener.listen(0);
    tcp::socket filler(io);
    filler.connect(listener.local_endpoint());

    timeouts.connect = 300ms;
    HttpClient client = makeClient();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(client.get("http://127.0.0.1:" + std::to_string(listener.local_endpoint().port()) + "/"), HttpSocketError);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, 300ms);
    EXPECT_LT(elapsed, 3000ms);
    EXPECT_EQ(pumps, 0);  // the window waits for connecting
}

TEST_F(HttpClientTest, ControlCharacterNeverReachesTheWire) {
    ScriptedHttpServer server({HttpReply::raw(HttpResponse(200, "OK", "x"))});
    HttpClient client = makeClient();
    EXPECT_THROW(client.get(server.url("/comet.cat\r\nX-Injected: yes")), HttpProtocolError);
    server.stop();
    EXPECT_EQ(server.connections(), 0u);
}

TEST_F(HttpClientTest, BodyOverTheLimitEndsTheFetch) {
    const std::string body = SampleBody(5000);
    for (const std::string& reply : {HttpResponse(200, "OK", body), ChunkedResponse(200, "OK", body, 1000),
                                    "HTTP/1.1 200 OK\r\n\r\n" + body}) {
        events.events.clear();
        events.lastCount = 0;
        ScriptedHttpServer server({HttpReply::raw(reply)});
        HttpClient client = makeClient(4096);
        EXPECT_THROW(client.get(server.url("/")), HttpProtocolError);
        if (!events.events.empty()) {
            EXPECT_EQ(events.events.back(), "end");
        }
        EXPECT_LE(events.lastCount, 4096);
    }
}

}  // namespace http_client_test
