#pragma once
// HTTP/1.1 GET on Boost.Beast, run in slices on the calling thread so that the window keeps
// processing its events: connect, send, read the header, read the body. No Qt.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "download/net/NetErrors.h"
#include "download/net/Timeouts.h"
#include "ports/Pump.h"
#include "ports/TransferEvents.h"

namespace orbitrove::download::net {

struct ParsedUrl {
    std::string host;
    std::uint16_t port = 80;
    bool portGiven = false;
    std::string target;  // path and query, "/" when none; blanks as %20
};

// Takes the URL apart: backslashes as slashes, fragment dropped. Throws HttpProtocolError for a
// URL that cannot be requested (no host, bad port, a control character).
ParsedUrl ParseHttpUrl(const std::string& url);

// The request bytes: the request line and exactly Host, Accept and User-Agent. Host carries the
// port only when the URL names one other than 80.
std::string BuildHttpRequest(const ParsedUrl& url);

// Where a body goes as it arrives. A throw from write ends the fetch with that exception.
class BodySink {
public:
    virtual ~BodySink() = default;
    virtual void write(std::string_view block) = 0;
};

class HttpClient {
public:
    HttpClient(ports::Pump& pump, ports::TransferEvents& events, NetTimeouts timeouts = {},
               std::uint64_t bodyLimit = 256ull << 20);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The whole body of a 2xx reply without Location; throws HttpSocketError or another HttpError.
    // Progress covers the body only: one begin (Content-Length, or 0 when none), work with the
    // running total after every block of at most 8192 bytes, one end, also when the read fails.
    // Informational replies (1xx) before the final one are skipped. Redirects are not followed.
    // The connection is closed after every fetch. A reply that arrives slower than the speed
    // floor (NetTimeouts) fails as a socket-level time limit.
    std::string get(const std::string& url);

    // The same fetch with every block of the body handed to sink as it arrives, so nothing of
    // size is held in memory. Only a reply that get() would return reaches the sink; a failing
    // status's body is read and dropped. Progress and errors as get().
    void get(const std::string& url, BodySink& sink);

    // Tests shorten the time limits.
    void setTimeouts(NetTimeouts timeouts) { timeouts_ = timeouts; }
    // What the client pumps while it waits; the fetch waits for the disk with it too.
    ports::Pump& pump() { return pump_; }

private:
    class Exchange;
    ports::Pump& pump_;
    ports::TransferEvents& events_;
    NetTimeouts timeouts_;
    std::uint64_t bodyLimit_;
};

}  // namespace orbitrove::download::net
