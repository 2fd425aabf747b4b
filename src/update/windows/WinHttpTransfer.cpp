// The fetch on Windows, over WinHTTP: the same contract as the libcurl transfer, with trust and
// proxies from the system.
#include <cctype>
#include <exception>
#include <set>

#include "update/Transfer.h"
#include "update/windows/WinHttpHop.h"
#include "settings/windows/WideText.h"

namespace orbitrove::update {

namespace {

std::string SchemeOf(const std::string& url) {
    const auto colon = url.find("://");
    std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, colon);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

// Other 3xx codes, 300 for one, are not followed and end in Fetch as a plain HTTP failure.
bool IsRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Where the next hop goes, or a reason in result when there is none to take.
bool NextHop(const std::string& url, const HopReply& reply, const std::set<std::string>& visited, int hop,
             const NetworkOptions& options, TransferResult& result) {
    const std::string& next = reply.location;
    if (next.empty()) {
        result.reason = "HTTP " + std::to_string(reply.status) + " without a Location from " + url;
    } else if (SchemeOf(url) == "https" && SchemeOf(next) != "https") {
        // Only the step down from https is refused here; http to https passes.
        result.reason = "Refused redirect from https down to " + next;
    } else if (visited.count(next)) {
        // Fetch inserts each address before requesting it, so a page that redirects to itself is
        // caught too. The comparison is on the exact text of the address.
        result.redirectLoop = true;
        result.reason = "Redirect loop: " + url + " sends back to " + next;
    } else if (hop + 1 > options.maxRedirects) {
        // hop counts from 0: with maxRedirects at 5, hops 0 to 4 may redirect onward, and a
        // redirect answered at hop 5 ends here, since 6 > 5.
        result.redirectLoop = true;
        result.reason = "Too many redirects (more than " + std::to_string(options.maxRedirects) + "), last to " + next;
    } else {
        return true;
    }
    return false;
}

// Runs after every reply and overwrites the previous hop's values, so the result describes the
// last address that answered, even when the fetch then fails.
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
    Watchdog watchdog(options.deadline, options.interrupted);
    std::string url = request.url;
    std::set<std::string> visited;
    bool permanentSoFar = true;
    for (int hop = 0;; ++hop) {
        const std::string scheme = SchemeOf(url);
        // Checked on every hop, because NextHop lets a redirect from http to some other scheme
        // through.
        if (scheme != "http" && scheme != "https") {
            result.reason = "Unsupported address " + url + " (http and https only on Windows)";
            return;
        }
        visited.insert(url);
        const HopReply reply = SendHop(session, url, request, options, watchdog);
        TakeHeaders(reply, url, result);
        if (reply.status == 304) {
            result.status = TransferStatus::NotModified;
            return;
        }
        if (IsRedirect(reply.status)) {
            if (!NextHop(url, reply, visited, hop, options, result))
                return;
            // movedTo advances only while the chain is unbroken 301 or 308. For 301 to B, 302 to
            // C, 301 to D it stays at B: the temporary step makes everything after it temporary as
            // well.
            permanentSoFar = permanentSoFar && (reply.status == 301 || reply.status == 308);
            if (permanentSoFar)
                result.movedTo = reply.location;
            url = reply.location;
            watchdog.closeRequest();
            continue;
        }
        // Any other success code, such as 204 or 206, counts as a failure too.
        if (reply.status != 200) {
            result.reason = "HTTP " + std::to_string(reply.status) + " from " + url;
            return;
        }
        ReadHopBody(reply, url, options, watchdog, sink, progress, result.bodyBytes);
        sink.finish();
        // Set only once finish() has returned; a throw from it or from the body leaves through the
        // catch in FetchOverHttp.
        result.status = TransferStatus::Complete;
        return;
    }
}

}  // namespace

// The pieces join by literal concatenation, so ORBITROVE_VERSION must be a string literal.
std::string UserAgent() { return "Orbitrove/" ORBITROVE_VERSION " orbitrove-update"; }

TransferResult FetchOverHttp(const TransferRequest& request, const NetworkOptions& options, BodyWriter& sink,
                             const ProgressCallback& progress) {
    TransferResult result;
    if (!options.caFile.empty()) {
        result.reason = "on Windows, certificate trust comes from the Windows certificate store; --ca-file is not used";
        return result;
    }
    // Each hop opens a session with the proxy chosen for its address; this one finds them.
    WinHttpHandle session(WinHttpOpen(settings::Widen(UserAgent()).c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY,
                                      WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) {
        result.reason = "Cannot start WinHTTP (error " + std::to_string(GetLastError()) + ")";
        return result;
    }
    try {
        Fetch(session.get(), request, options, sink, progress, result);
    } catch (const std::exception& error) {
        // Whatever earlier hops stored, such as responseCode, finalUrl or movedTo, stays in the
        // result beside the failure.
        result.status = TransferStatus::Failed;
        result.reason = error.what();
    }
    return result;
}

}  // namespace orbitrove::update
