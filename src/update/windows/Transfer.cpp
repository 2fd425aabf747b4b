// The fetch on Windows, over WinHTTP: the same contract as the libcurl transfer, with trust and
// proxies from the system.
#include <exception>

#include "update/RedirectChain.h"
#include "update/Transfer.h"
#include "update/windows/WinHttpHop.h"

namespace orbitrove::update {

namespace {

void TakeHeaders(const HopReply& reply, const std::string& url, TransferResult& result) {
    result.responseCode = reply.status;
    result.finalUrl = url;
    result.etag = reply.etag;
    result.lastModified = reply.lastModified;
    result.retryAfter = reply.retryAfter;
}

// The hops, one request each; the body of the 200 at their end goes to the sink. Throws HopError
// and what the sink throws.
void Fetch(HINTERNET session, const TransferRequest& request, const NetworkOptions& options, BodyWriter& sink,
           const ProgressCallback& progress, TransferResult& result) {
    const FetchDeadline deadline(options.deadline, options.interrupted);
    RedirectChain hops(request.url);
    for (;;) {
        const std::string& url = hops.url();
        const std::string scheme = SchemeOf(url);
        if (scheme != "http" && scheme != "https") {
            result.reason = "Unsupported address " + url + " (http and https only on Windows)";
            return;
        }
        const HopReply reply = SendHop(session, url, request, options, deadline);
        TakeHeaders(reply, url, result);
        if (reply.status == 304) {
            result.status = TransferStatus::NotModified;
            return;
        }
        if (IsRedirectStatus(reply.status)) {
            if (!hops.follow(reply.status, reply.location, options.maxRedirects, result))
                return;
            continue;
        }
        if (reply.status != 200) {
            result.reason = "HTTP " + std::to_string(reply.status) + " from " + url;
            return;
        }
        ReadHopBody(reply, url, options, deadline, sink, progress, result.bodyBytes);
        sink.finish();
        result.status = TransferStatus::Complete;
        return;
    }
}

}  // namespace

TransferResult FetchOverHttp(const TransferRequest& request, const NetworkOptions& options, BodyWriter& sink,
                             const ProgressCallback& progress) {
    TransferResult result;
    if (!options.caFile.empty()) {
        result.reason = "on Windows, certificate trust comes from the Windows certificate store; --ca-file is not used";
        return result;
    }
    // Each hop opens a session with the proxy chosen for its address; this one finds them.
    WinHttpHandle session(WinHttpOpen(WideUserAgent().c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY,
                                      WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) {
        result.reason = "Cannot start WinHTTP (error " + std::to_string(GetLastError()) + ")";
        return result;
    }
    try {
        Fetch(session.get(), request, options, sink, progress, result);
    } catch (const std::exception& error) {
        result.status = TransferStatus::Failed;
        result.reason = error.what();
    }
    return result;
}

}  // namespace orbitrove::update
