#pragma once
// One request of a fetch, one redirect hop: sent with the conditions and limits, its reply's
// status and headers read, and its body handed to the sink when it is the catalogue.
#include <windows.h>
#include <winhttp.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "update/Transfer.h"
#include "update/windows/AsyncRequest.h"
#include "update/windows/FetchDeadline.h"
#include "update/windows/WinHttpHandle.h"

namespace orbitrove::update {

// A reply header past either limit is refused: real ones are a few hundred bytes, and one that
// never ends must not be read for ever.
inline constexpr std::size_t kMostReplyHeaderBytes = 64 * 1024;
inline constexpr std::size_t kMostReplyHeaderLines = 200;

// A network failure, for a person.
class HopError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct HopReply {
    WinHttpHandle session;  // the hop's own, with the proxy chosen for its address
    WinHttpHandle connection;
    std::unique_ptr<AsyncRequest> request;  // closed first
    long status = 0;
    std::string etag, lastModified, retryAfter;  // validators only when safe header values
    std::string location;  // absolute, resolved against the request's address; empty when none
    std::uint64_t contentLength = 0;  // 0: not announced
    bool encoded = false;             // the body arrives unpacked by WinHTTP
};

// UserAgent() as WinHTTP takes it.
std::wstring WideUserAgent();

// Sends the request and reads the reply's header. Throws HopError. base: a session without a
// proxy, for finding the proxy.
HopReply SendHop(HINTERNET base, const std::string& url, const TransferRequest& request,
                 const NetworkOptions& options, const FetchDeadline& deadline);

// Reads the body of the reply SendHop returned into sink, counting bodyBytes. Throws HopError
// for the network and whatever the sink throws.
void ReadHopBody(const HopReply& reply, const std::string& url, const NetworkOptions& options,
                 const FetchDeadline& deadline, BodyWriter& sink, const ProgressCallback& progress,
                 std::uint64_t& bodyBytes);

}  // namespace orbitrove::update
