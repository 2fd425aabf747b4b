#pragma once
// One request of a fetch, one redirect hop: sent with the conditions and limits, its reply's
// status and headers read, and its body handed to the sink when it is the catalogue.
#include <windows.h>
#include <winhttp.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "update/Transfer.h"
#include "update/windows/Watchdog.h"
#include "update/windows/WinHttpHandle.h"

namespace orbitrove::update {

// A network failure, for a person.
class HopError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text as WinHTTP takes it, UTF-16. Throws HopError for text that is not UTF-8.
std::wstring WideForWinHttp(const std::string& text);

struct HopReply {
    WinHttpHandle session;  // the hop's own, with the proxy chosen for its address
    WinHttpHandle connection;
    HINTERNET request = nullptr;  // owned by the watchdog
    long status = 0;
    std::string etag, lastModified, retryAfter;
    std::string location;  // absolute, resolved against the request's address; empty when none
    std::uint64_t contentLength = 0;  // 0: not announced
    bool encoded = false;             // the body arrives unpacked by WinHTTP
};

// Sends the request and reads the reply's header. Throws HopError. base: a session without a
// proxy, for finding the proxy.
HopReply SendHop(HINTERNET base, const std::string& url, const TransferRequest& request,
                 const NetworkOptions& options, Watchdog& watchdog);

// Reads the body of the reply SendHop returned into sink, counting bodyBytes. Throws HopError
// for the network and whatever the sink throws.
void ReadHopBody(const HopReply& reply, const std::string& url, const NetworkOptions& options, Watchdog& watchdog,
                 BodyWriter& sink, const ProgressCallback& progress, std::uint64_t& bodyBytes);

}  // namespace orbitrove::update
