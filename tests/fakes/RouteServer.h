#pragma once
// An HTTP or HTTPS server on 127.0.0.1 (python3, started here) that answers each path from a
// table of routes the test rewrites between runs, and logs every request it got.
//
// Routes are a JSON object: path -> {"file": name in the served folder | "body": text,
// "status": 200, "location": URL (a redirect), "etag": ..., "last_modified": ... (a matching
// If-None-Match or If-Modified-Since gets a 304), "cut": N (announces the whole body, sends N
// bytes and closes), "stall": N (sends N bytes, then nothing until the client gives up),
// "headers": {name: value} (added as they are), "compress": true (the body sent with
// gzip content encoding), "together": true (the reply as many small TLS records that arrive in
// one TCP segment, the connection then kept open until the client hangs up)}.
// A path with no route gets a 404.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "TestCertificates.h"

namespace orbitrove::testing {

class RouteServer {
public:
    // Plain HTTP without certificates, HTTPS with them. Throws when python3 does not start.
    explicit RouteServer(const std::filesystem::path& folder, const TestCertificates* tls = nullptr);
    ~RouteServer();
    RouteServer(const RouteServer&) = delete;
    RouteServer& operator=(const RouteServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "https://127.0.0.1:<port><path>" (or http).
    std::string url(const std::string& path) const;
    const std::filesystem::path& folder() const { return folder_; }
    void setRoutes(const std::string& json);
    // One JSON object per request so far: {"method":..,"path":..,"headers":{lower-case name: value}}.
    std::vector<std::string> requests() const;

private:
    std::filesystem::path folder_;
    bool tls_;
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace orbitrove::testing
