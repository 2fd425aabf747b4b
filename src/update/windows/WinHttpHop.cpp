#include "update/windows/WinHttpHop.h"

#include <shlwapi.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <utility>
#include <vector>

#include "text/windows/Utf16.h"
#include "update/HeaderValues.h"
#include "update/windows/WinHttpProxy.h"

namespace orbitrove::update {

using text::Utf8FromWide;
using std::chrono::milliseconds;

namespace {

std::string ErrorText(DWORD code) {
    switch (code) {
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR: return "the server's certificate is not trusted";
    case ERROR_WINHTTP_TIMEOUT: return "no reply in time";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "the server's name could not be resolved";
    case ERROR_WINHTTP_CANNOT_CONNECT: return "could not connect to the server";
    case ERROR_WINHTTP_CONNECTION_ERROR: return "the connection was reset";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return "the server's reply is not HTTP";
    case ERROR_WINHTTP_HEADER_SIZE_OVERFLOW:
        return "the server's reply header is larger than " + std::to_string(kMostReplyHeaderBytes / 1024) + " KiB";
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
    case ERROR_WINHTTP_INVALID_URL: return "not a valid address";
    default: return "network failure (WinHTTP error " + std::to_string(code) + ")";
    }
}

// What ended the fetch early: an interruption is reported as such, word for word, so that the
// run does not count it against the source.
[[noreturn]] void Stop(const FetchDeadline& deadline, const std::string& url) {
    const std::string reason = deadline.stopReason();
    if (reason == kInterruptedReason)
        throw HopError(reason);
    throw HopError(reason + " (" + url + ")");
}

[[noreturn]] void Fail(DWORD code, const std::string& url) { throw HopError(ErrorText(code) + " (" + url + ")"); }

// A step of the request that did not end well, as a HopError; tooLong: the text for the step's
// own time limit.
void Check(const StepResult& step, const FetchDeadline& deadline, const std::string& url, const std::string& tooLong) {
    if (step.kind != StepResult::Done && !deadline.stopReason().empty())
        Stop(deadline, url);
    switch (step.kind) {
    case StepResult::Done: return;
    case StepResult::Stopped: Stop(deadline, url);
    case StepResult::TooLong: throw HopError(tooLong + " (" + url + ")");
    case StepResult::Failed: Fail(step.error, url);
    }
}

// The address in UTF-16; one that is not UTF-8 text is no address at all.
std::wstring WideAddress(const std::string& url) {
    std::optional<std::wstring> wide = text::WideFromUtf8(url);
    if (!wide)
        throw HopError("not a valid address: not UTF-8 text (" + url + ")");
    return std::move(*wide);
}

// Text Orbitrove itself writes into a request (the agent, checked validators): ASCII.
std::wstring WideAscii(std::string_view text) { return std::wstring(text.begin(), text.end()); }

struct UrlParts {
    bool https = false;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring pathAndQuery;
};

UrlParts Split(const std::string& url) {
    const std::wstring wide = WideAddress(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = DWORD(-1);
    if (!WinHttpCrackUrl(wide.c_str(), DWORD(wide.size()), 0, &parts))
        throw HopError("not a valid address (" + url + ")");
    return UrlParts{parts.nScheme == INTERNET_SCHEME_HTTPS, std::wstring(parts.lpszHostName, parts.dwHostNameLength),
                    parts.nPort,
                    std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                        std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength)};
}

// A header of the reply; empty when it has none.
std::wstring Header(HINTERNET request, DWORD query) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0)
        return {};
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size, WINHTTP_NO_HEADER_INDEX))
        return {};
    value.resize(size / sizeof(wchar_t));
    return value;
}

// A Location relative to the request's address made whole, as a browser would.
std::string Resolve(const std::string& base, const std::wstring& location) {
    if (location.empty())
        return {};
    const std::wstring wideBase = WideAddress(base);
    std::vector<wchar_t> combined(2048);
    DWORD size = DWORD(combined.size());
    HRESULT done = UrlCombineW(wideBase.c_str(), location.c_str(), combined.data(), &size, 0);
    if (done == E_POINTER) {  // size now holds the length needed
        combined.resize(size + 1);
        size = DWORD(combined.size());
        done = UrlCombineW(wideBase.c_str(), location.c_str(), combined.data(), &size, 0);
    }
    if (FAILED(done))
        return Utf8FromWide(location);
    return Utf8FromWide(std::wstring(combined.data(), size));
}

// A session of its own for each hop, asynchronous so that no wait is WinHTTP's: the proxy is a
// property of the session.
WinHttpHandle OpenSession(HINTERNET base, const std::string& url, bool https) {
    const ProxyChoice proxy = ChooseProxy(base, WideAddress(url), https);
    const std::wstring agent = WideUserAgent();
    if (proxy.proxy.empty())
        return WinHttpHandle(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                         WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    return WinHttpHandle(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy.proxy.c_str(),
                                     proxy.bypass.empty() ? WINHTTP_NO_PROXY_BYPASS : proxy.bypass.c_str(),
                                     WINHTTP_FLAG_ASYNC));
}

// A step's own limit; its wait ends at the deadline all the same.
milliseconds Seconds(long seconds) { return milliseconds(std::clamp<long long>(seconds, 1, 24LL * 3600) * 1000); }

// A limit handed to WinHTTP itself, cut to what is left of the fetch's time: a second later
// than the wait's, which ends first with the clearer reason; Wine's socket time-outs then also
// end a step left behind soon after.
int Backstop(long seconds, const FetchDeadline& deadline) {
    return int((std::min(Seconds(seconds), deadline.remaining()) + std::chrono::seconds(1)).count());
}

// Everything set on a request before it is sent: WinHTTP's own limits, no automatic redirects, the conditions (only safe values: a stored one that is not
// is dropped rather than sent).
void Prepare(HINTERNET request, const TransferRequest& what, const NetworkOptions& options,
             const FetchDeadline& deadline) {
    const int connect = Backstop(options.connectTimeoutSeconds, deadline);
    const int stall = Backstop(options.lowSpeedSeconds, deadline);
    WinHttpSetTimeouts(request, connect, connect, stall, stall);
    DWORD headerTime = DWORD(stall);
    WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headerTime, sizeof headerTime);
    DWORD headerBytes = DWORD(kMostReplyHeaderBytes);  // Windows stops reading there; Wine ignores it
    WinHttpSetOption(request, WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &headerBytes, sizeof headerBytes);
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);
    if (what.acceptCompressed) {
        // Windows 8.1 and later unpack gzip and deflate themselves; elsewhere the body comes as it is.
        DWORD all = WINHTTP_DECOMPRESSION_FLAG_ALL;
        WinHttpSetOption(request, WINHTTP_OPTION_DECOMPRESSION, &all, sizeof all);
    }
    std::wstring conditions;
    if (const std::string etag = KeptEtag(what.etag); !etag.empty())
        conditions += L"If-None-Match: " + WideAscii(etag) + L"\r\n";
    if (const std::string date = KeptHttpDate(what.lastModified); !date.empty())
        conditions += L"If-Modified-Since: " + WideAscii(date) + L"\r\n";
    if (!conditions.empty())
        WinHttpAddRequestHeaders(request, conditions.c_str(), DWORD(-1L), WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE);
}

// Refuses a header past the limits. WinHTTP on Windows stops at the byte limit itself; Wine
// reads any header, so a long one that came in time is refused here.
void CheckHeaderSize(HINTERNET request, const std::string& url) {
    const std::wstring raw = Header(request, WINHTTP_QUERY_RAW_HEADERS_CRLF);
    if (raw.size() > kMostReplyHeaderBytes)
        Fail(ERROR_WINHTTP_HEADER_SIZE_OVERFLOW, url);
    std::size_t lines = 0;
    for (std::size_t at = raw.find(L"\r\n"); at != std::wstring::npos; at = raw.find(L"\r\n", at + 2))
        ++lines;
    if (lines > kMostReplyHeaderLines + 1)  // the status line and the empty line that ends it
        throw HopError("the server's reply header has more than " + std::to_string(kMostReplyHeaderLines) +
                       " lines (" + url + ")");
}

HopReply ReadReplyHeader(HopReply reply, const std::string& url) {
    const HINTERNET request = reply.request->handle();
    CheckHeaderSize(request, url);
    DWORD status = 0, size = sizeof status;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                        &status, &size, WINHTTP_NO_HEADER_INDEX);
    reply.status = long(status);
    // Validators go back to the server in the next run's request: only clean ones are kept.
    reply.etag = KeptEtag(Utf8FromWide(Header(request, WINHTTP_QUERY_ETAG)));
    reply.lastModified = KeptHttpDate(Utf8FromWide(Header(request, WINHTTP_QUERY_LAST_MODIFIED)));
    reply.retryAfter = Utf8FromWide(Header(request, WINHTTP_QUERY_RETRY_AFTER));
    reply.location = Resolve(url, Header(request, WINHTTP_QUERY_LOCATION));
    reply.contentLength = std::wcstoull(Header(request, WINHTTP_QUERY_CONTENT_LENGTH).c_str(), nullptr, 10);
    reply.encoded = !Header(request, WINHTTP_QUERY_CONTENT_ENCODING).empty();
    return reply;
}

}  // namespace

std::wstring WideUserAgent() { return WideAscii(UserAgent()); }

HopReply SendHop(HINTERNET base, const std::string& url, const TransferRequest& request, const NetworkOptions& options,
                 const FetchDeadline& deadline) {
    const UrlParts parts = Split(url);
    HopReply reply;
    reply.session = OpenSession(base, url, parts.https);
    if (!reply.session)
        Fail(GetLastError(), url);
    reply.connection = WinHttpHandle(WinHttpConnect(reply.session.get(), parts.host.c_str(), parts.port, 0));
    if (!reply.connection)
        Fail(GetLastError(), url);
    HINTERNET handle = WinHttpOpenRequest(reply.connection.get(), L"GET", parts.pathAndQuery.c_str(), nullptr,
                                          WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                          parts.https ? WINHTTP_FLAG_SECURE : 0);
    if (!handle)
        Fail(GetLastError(), url);
    reply.request = std::make_unique<AsyncRequest>(handle, deadline);
    if (!reply.request->valid())
        Fail(GetLastError(), url);
    Prepare(handle, request, options, deadline);
    // The whole header within one stretch of the speed floor, however slowly it trickles in.
    const std::string noHeader =
        "the server's reply header did not come within " + std::to_string(options.lowSpeedSeconds) + " s";
    const StepResult sent = reply.request->send(Seconds(options.connectTimeoutSeconds), Seconds(options.lowSpeedSeconds));
    Check(sent, deadline, url,
          reply.request->requestSent()
              ? noHeader
              : "could not reach the server within " + std::to_string(options.connectTimeoutSeconds) + " s");
    Check(reply.request->receiveHeader(Seconds(options.lowSpeedSeconds)), deadline, url, noHeader);
    return ReadReplyHeader(std::move(reply), url);
}

namespace {

// The speed floor: fewer than lowSpeedBytesPerSecond on average over a stretch of
// lowSpeedSeconds ends the transfer. A read that gets nothing at all ends by its wait's limit.
class SpeedFloor {
public:
    explicit SpeedFloor(const NetworkOptions& options) : options_(options), start_(FetchDeadline::Clock::now()) {}
    // False when the stretch that just ended was too slow.
    bool add(std::uint64_t bytes) {
        bytes_ += bytes;
        const auto now = FetchDeadline::Clock::now();
        if (now - start_ < std::chrono::seconds(options_.lowSpeedSeconds))
            return true;
        const bool fast = bytes_ >= std::uint64_t(options_.lowSpeedBytesPerSecond) * std::uint64_t(options_.lowSpeedSeconds);
        start_ = now;
        bytes_ = 0;
        return fast;
    }

private:
    const NetworkOptions& options_;
    FetchDeadline::Clock::time_point start_;
    std::uint64_t bytes_ = 0;
};

std::string TooSlow(const NetworkOptions& options) {
    return "slower than " + std::to_string(options.lowSpeedBytesPerSecond) + " bytes/s for " +
           std::to_string(options.lowSpeedSeconds) + " s";
}

// A read's step: nothing at all for the whole stretch is the slowest speed there is, whether
// the wait's own limit or WinHTTP's receive time-out (Wine reports the socket's, WSAETIMEDOUT)
// says so.
void CheckRead(StepResult step, const FetchDeadline& deadline, const NetworkOptions& options, const std::string& url) {
    if (step.kind == StepResult::Failed && (step.error == ERROR_WINHTTP_TIMEOUT || step.error == WSAETIMEDOUT))
        step.kind = StepResult::TooLong;
    Check(step, deadline, url, TooSlow(options));
}

}  // namespace

void ReadHopBody(const HopReply& reply, const std::string& url, const NetworkOptions& options,
                 const FetchDeadline& deadline, BodyWriter& sink, const ProgressCallback& progress,
                 std::uint64_t& bodyBytes) {
    AsyncRequest& request = *reply.request;
    SpeedFloor floor(options);
    for (;;) {
        // Asking what has arrived first makes each read return as soon as anything has, so
        // progress and the limits are seen while the body comes in.
        const StepResult available = request.queryAvailable(Seconds(options.lowSpeedSeconds));
        CheckRead(available, deadline, options, url);
        DWORD got = 0;
        if (available.bytes) {
            const StepResult read =
                request.read(std::min(available.bytes, request.bufferSize()), Seconds(options.lowSpeedSeconds));
            CheckRead(read, deadline, options, url);
            got = read.bytes;
        }
        if (!deadline.stopReason().empty())
            Stop(deadline, url);
        if (got == 0)
            break;
        sink.write(request.buffer(), got);
        bodyBytes += got;
        if (progress)
            progress(bodyBytes, reply.encoded ? 0 : reply.contentLength);
        if (!floor.add(got))
            throw HopError(TooSlow(options) + " (" + url + ")");
    }
    if (!reply.encoded && reply.contentLength && bodyBytes != reply.contentLength)
        throw HopError("the connection closed after " + std::to_string(bodyBytes) + " of " +
                       std::to_string(reply.contentLength) + " bytes (" + url + ")");
}

}  // namespace orbitrove::update
