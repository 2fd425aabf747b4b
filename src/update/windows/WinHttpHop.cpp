#include "update/windows/WinHttpHop.h"

#include <shlwapi.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <utility>
#include <vector>

#include "text/windows/Utf16.h"
#include "update/windows/WinHttpProxy.h"

namespace orbitrove::update {

using text::Utf8FromWide;

std::wstring WideForWinHttp(const std::string& text) {
    if (auto wide = text::WideFromUtf8(text))
        return std::move(*wide);
    throw HopError("not UTF-8 text: " + text);
}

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
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
    case ERROR_WINHTTP_INVALID_URL: return "not a valid address";
    default: return "network failure (WinHTTP error " + std::to_string(code) + ")";
    }
}

// The failure of the call just made: what ended it early when the watchdog did, else its error.
[[noreturn]] void Fail(Watchdog& watchdog, const std::string& url) {
    const DWORD code = GetLastError();
    const std::string stopped = watchdog.stopReason();
    throw HopError((stopped.empty() ? ErrorText(code) : stopped) + " (" + url + ")");
}

struct UrlParts {
    bool https = false;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring pathAndQuery;
};

UrlParts Split(const std::string& url) {
    const std::wstring wide = WideForWinHttp(url);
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
    const std::wstring wideBase = WideForWinHttp(base);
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

// A session of its own for each hop: the proxy is a property of the session.
WinHttpHandle OpenSession(HINTERNET base, const std::string& url, bool https) {
    const ProxyChoice proxy = ChooseProxy(base, WideForWinHttp(url), https);
    if (proxy.proxy.empty())
        return WinHttpHandle(WinHttpOpen(WideForWinHttp(UserAgent()).c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                         WINHTTP_NO_PROXY_BYPASS, 0));
    return WinHttpHandle(WinHttpOpen(WideForWinHttp(UserAgent()).c_str(), WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy.proxy.c_str(),
                                     proxy.bypass.empty() ? WINHTTP_NO_PROXY_BYPASS : proxy.bypass.c_str(), 0));
}

// A limit in seconds as WinHTTP's milliseconds, cut to what is left of the fetch's time.
int Milliseconds(long seconds, const Watchdog& watchdog) {
    const long long limit = std::min<long long>(seconds, 24LL * 3600) * 1000;
    return int(std::min<long long>(limit, watchdog.remaining().count()));
}

// Everything set on a request before it is sent: limits, no automatic redirects, the conditions.
void Prepare(HINTERNET request, const TransferRequest& what, const NetworkOptions& options, const Watchdog& watchdog) {
    const int connect = Milliseconds(options.connectTimeoutSeconds, watchdog);
    const int stall = Milliseconds(options.lowSpeedSeconds, watchdog);
    WinHttpSetTimeouts(request, connect, connect, stall, stall);
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);
    if (what.acceptCompressed) {
        // Windows 8.1 and later unpack gzip and deflate themselves; elsewhere the body comes as it is.
        DWORD all = WINHTTP_DECOMPRESSION_FLAG_ALL;
        WinHttpSetOption(request, WINHTTP_OPTION_DECOMPRESSION, &all, sizeof all);
    }
    std::wstring conditions;
    if (!what.etag.empty())
        conditions += L"If-None-Match: " + WideForWinHttp(what.etag) + L"\r\n";
    if (!what.lastModified.empty())
        conditions += L"If-Modified-Since: " + WideForWinHttp(what.lastModified) + L"\r\n";
    if (!conditions.empty())
        WinHttpAddRequestHeaders(request, conditions.c_str(), DWORD(-1L), WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE);
}

HopReply ReadReplyHeader(HopReply reply, const std::string& url) {
    DWORD status = 0, size = sizeof status;
    WinHttpQueryHeaders(reply.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                        &status, &size, WINHTTP_NO_HEADER_INDEX);
    reply.status = long(status);
    reply.etag = Utf8FromWide(Header(reply.request, WINHTTP_QUERY_ETAG));
    reply.lastModified = Utf8FromWide(Header(reply.request, WINHTTP_QUERY_LAST_MODIFIED));
    reply.retryAfter = Utf8FromWide(Header(reply.request, WINHTTP_QUERY_RETRY_AFTER));
    reply.location = Resolve(url, Header(reply.request, WINHTTP_QUERY_LOCATION));
    reply.contentLength = std::wcstoull(Header(reply.request, WINHTTP_QUERY_CONTENT_LENGTH).c_str(), nullptr, 10);
    reply.encoded = !Header(reply.request, WINHTTP_QUERY_CONTENT_ENCODING).empty();
    return reply;
}

}  // namespace

HopReply SendHop(HINTERNET base, const std::string& url, const TransferRequest& request, const NetworkOptions& options,
                 Watchdog& watchdog) {
    const UrlParts parts = Split(url);
    HopReply reply;
    reply.session = OpenSession(base, url, parts.https);
    if (!reply.session)
        Fail(watchdog, url);
    reply.connection = WinHttpHandle(WinHttpConnect(reply.session.get(), parts.host.c_str(), parts.port, 0));
    if (!reply.connection)
        Fail(watchdog, url);
    reply.request = WinHttpOpenRequest(reply.connection.get(), L"GET", parts.pathAndQuery.c_str(), nullptr,
                                       WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                       parts.https ? WINHTTP_FLAG_SECURE : 0);
    if (!reply.request)
        Fail(watchdog, url);
    watchdog.watch(reply.request);
    Prepare(reply.request, request, options, watchdog);
    if (!WinHttpSendRequest(reply.request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(reply.request, nullptr))
        Fail(watchdog, url);
    return ReadReplyHeader(std::move(reply), url);
}

namespace {

// The speed floor: fewer than lowSpeedBytesPerSecond on average over a stretch of
// lowSpeedSeconds ends the transfer. A read that gets nothing at all ends by the receive timeout.
class SpeedFloor {
public:
    explicit SpeedFloor(const NetworkOptions& options) : options_(options), start_(Watchdog::Clock::now()) {}
    // False when the stretch that just ended was too slow.
    bool add(std::uint64_t bytes) {
        bytes_ += bytes;
        const auto now = Watchdog::Clock::now();
        if (now - start_ < std::chrono::seconds(options_.lowSpeedSeconds))
            return true;
        const bool fast = bytes_ >= std::uint64_t(options_.lowSpeedBytesPerSecond) * std::uint64_t(options_.lowSpeedSeconds);
        start_ = now;
        bytes_ = 0;
        return fast;
    }

private:
    const NetworkOptions& options_;
    Watchdog::Clock::time_point start_;
    std::uint64_t bytes_ = 0;
};

HopError TooSlow(const NetworkOptions& options, const std::string& url) {
    return HopError("slower than " + std::to_string(options.lowSpeedBytesPerSecond) + " bytes/s for " +
                    std::to_string(options.lowSpeedSeconds) + " s (" + url + ")");
}

// Nothing at all for the whole stretch is the slowest speed there is. Wine reports the socket's
// own time-out (WSAETIMEDOUT) where Windows reports WinHTTP's.
[[noreturn]] void FailReading(Watchdog& watchdog, const NetworkOptions& options, const std::string& url) {
    const DWORD code = GetLastError();
    if ((code == ERROR_WINHTTP_TIMEOUT || code == WSAETIMEDOUT) && watchdog.stopReason().empty())
        throw TooSlow(options, url);
    SetLastError(code);
    Fail(watchdog, url);
}

}  // namespace

void ReadHopBody(const HopReply& reply, const std::string& url, const NetworkOptions& options, Watchdog& watchdog,
                 BodyWriter& sink, const ProgressCallback& progress, std::uint64_t& bodyBytes) {
    std::vector<char> buffer(256 * 1024);
    SpeedFloor floor(options);
    for (;;) {
        // Asking what has arrived first makes each read return as soon as anything has, so
        // progress and the limits are seen while the body comes in.
        DWORD got = 0, available = 0;
        if (!WinHttpQueryDataAvailable(reply.request, &available) ||
            (available && !WinHttpReadData(reply.request, buffer.data(), std::min(available, DWORD(buffer.size())), &got)))
            FailReading(watchdog, options, url);
        if (const std::string stopped = watchdog.stopReason(); !stopped.empty())
            throw HopError(stopped + " (" + url + ")");
        if (got == 0)
            break;
        sink.write(buffer.data(), got);
        bodyBytes += got;
        if (progress)
            progress(bodyBytes, reply.encoded ? 0 : reply.contentLength);
        if (!floor.add(got))
            throw TooSlow(options, url);
    }
    if (!reply.encoded && reply.contentLength && bodyBytes != reply.contentLength)
        throw HopError("the connection closed after " + std::to_string(bodyBytes) + " of " +
                       std::to_string(reply.contentLength) + " bytes (" + url + ")");
}

}  // namespace orbitrove::update
