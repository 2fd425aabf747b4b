#pragma once
// One catalogue fetched over http or https (and ftp on Linux), redirects followed by hand so
// that each hop is checked, conditional on the validators of the file already in place. Over
// libcurl on Linux (posix/Transfer.cpp), WinHTTP on Windows (windows/Transfer.cpp).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "update/BodyWriter.h"

namespace orbitrove::update {

struct NetworkOptions {
    std::string caFile;  // empty: the system's CA store
    long connectTimeoutSeconds = 30;
    long lowSpeedBytesPerSecond = 1024;  // slower than this ...
    long lowSpeedSeconds = 60;           // ... for this long ends the transfer
    int maxRedirects = 5;
    // One catalogue's whole fetch, every hop included, fails after this.
    std::chrono::seconds deadline = std::chrono::minutes(30);
    // When set and it turns true (a signal asked the run to stop), the transfer ends at once.
    const std::atomic<bool>* interrupted = nullptr;
};

struct TransferRequest {
    std::string url;
    // Sent as If-None-Match / If-Modified-Since when not empty.
    std::string etag;
    std::string lastModified;
    // Offer compressed transfer encodings. Off for packed sources: packing them again gains
    // nothing, and a server that labels a .gz file "Content-Encoding: gzip" unasked then hands
    // over the file as it is rather than having it unpacked once too often.
    bool acceptCompressed = true;
};

enum class TransferStatus {
    Complete,     // a 200 (or an FTP file) read to its end into the sink
    NotModified,  // a 304: no body
    Failed,
};

struct TransferResult {
    TransferStatus status = TransferStatus::Failed;
    long responseCode = 0;  // the last reply's status (0: none)
    std::string finalUrl;   // where the body came from
    // The last URL reached through permanent redirects (301, 308) only, from the first request on;
    // empty when the first reply was not one.
    std::string movedTo;
    std::string etag;
    std::string lastModified;
    std::string retryAfter;
    bool redirectLoop = false;    // redirects went round in a circle or past the limit
    std::uint64_t bodyBytes = 0;  // as received, before unpacking
    std::string reason;           // for Failed: what went wrong, for a person
};

// Bytes received so far and the announced total (0 when unknown).
using ProgressCallback = std::function<void(std::uint64_t now, std::uint64_t total)>;

// The reason of a transfer ended by NetworkOptions::interrupted.
inline constexpr std::string_view kInterruptedReason = "interrupted";

// Never throws for network, status or sink failures: they come back as Failed with a reason.
// Validators of the reply that are not safe header values are left out of the result, and the
// request's are sent only when they are safe.
TransferResult FetchOverHttp(const TransferRequest& request, const NetworkOptions& options, BodyWriter& sink,
                             const ProgressCallback& progress = {});

// "Orbitrove/<version> orbitrove-update", sent with every request.
std::string UserAgent();

}  // namespace orbitrove::update
