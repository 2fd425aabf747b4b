#include "update/Transfer.h"

#include <curl/curl.h>
#include <strings.h>

#include <cctype>
#include <exception>
#include <memory>

#include "update/HeaderValues.h"
#include "update/RedirectChain.h"

namespace orbitrove::update {

namespace {

using SteadyClock = std::chrono::steady_clock;

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

void EnsureCurlGlobal() { static CurlGlobal global; }

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

bool IsHttpScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

// Why the progress callback ended a transfer.
enum class Stop { None, Deadline, Interrupted };

// One request's view of the reply: headers of the last response, and the body fed to the sink
// only when the reply is the one that carries the catalogue.
struct Exchange {
    CURL* easy = nullptr;
    BodyWriter* sink = nullptr;
    bool http = true;
    bool headerEnded = false;  // the current response's empty line came
    std::string etag, lastModified, retryAfter;
    std::uint64_t bodyBytes = 0;
    std::exception_ptr sinkFailure;
    const ProgressCallback* progress = nullptr;
    SteadyClock::time_point deadlineAt;
    const std::atomic<bool>* interrupted = nullptr;
    Stop stop = Stop::None;

    bool carriesBody() const {
        if (!http)
            return true;
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        return code == 200;
    }
    bool interruptRequested() const { return interrupted && interrupted->load(); }
};

std::string Trim(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

void KeepHeader(Exchange& exchange, const std::string& name, const std::string& value) {
    // Validators go back to the server in the next run's request: only clean ones are kept.
    if (::strcasecmp(name.c_str(), "ETag") == 0)
        exchange.etag = KeptEtag(value);
    else if (::strcasecmp(name.c_str(), "Last-Modified") == 0)
        exchange.lastModified = KeptHttpDate(value);
    else if (::strcasecmp(name.c_str(), "Retry-After") == 0)
        exchange.retryAfter = value;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::string line(data, size * count);
    // A new status line starts a new response (a 100 Continue, a redirect hop).
    if (line.rfind("HTTP/", 0) == 0) {
        exchange.etag.clear();
        exchange.lastModified.clear();
        exchange.retryAfter.clear();
        exchange.headerEnded = false;
        return size * count;
    }
    if (line == "\r\n" || line == "\n")
        exchange.headerEnded = true;
    const auto colon = line.find(':');
    if (colon != std::string::npos)
        KeepHeader(exchange, line.substr(0, colon), Trim(line.substr(colon + 1)));
    return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const size_t bytes = size * count;
    if (!exchange.carriesBody())
        return bytes;  // a redirect's or an error page's body: not the catalogue
    try {
        exchange.sink->write(data, bytes);
    } catch (...) {
        exchange.sinkFailure = std::current_exception();
        return CURL_WRITEFUNC_ERROR;
    }
    exchange.bodyBytes += bytes;
    return bytes;
}

// Runs several times a second during a transfer, also while nothing arrives: where the
// deadline and an interruption end it.
int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto& exchange = *static_cast<Exchange*>(user);
    if (exchange.interruptRequested()) {
        exchange.stop = Stop::Interrupted;
        return 1;
    }
    if (SteadyClock::now() >= exchange.deadlineAt) {
        exchange.stop = Stop::Deadline;
        return 1;
    }
    if (exchange.progress && *exchange.progress && exchange.carriesBody())
        (*exchange.progress)(static_cast<std::uint64_t>(now), static_cast<std::uint64_t>(total));
    // The callback may itself have asked to stop.
    if (exchange.interruptRequested()) {
        exchange.stop = Stop::Interrupted;
        return 1;
    }
    return 0;
}

std::string ExceptionText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown failure";
    }
}

std::string DeadlineText(std::chrono::seconds deadline) {
    if (deadline.count() % 60 == 0)
        return std::to_string(deadline.count() / 60) + " min";
    return std::to_string(deadline.count()) + " s";
}

// The conditions of the request, safe values only: a stored value that is not one is dropped
// rather than sent.
HeaderList ConditionHeaders(const TransferRequest& request) {
    curl_slist* list = nullptr;
    if (IsSafeEtag(request.etag))
        list = curl_slist_append(list, ("If-None-Match: " + request.etag).c_str());
    if (IsSafeHttpDate(request.lastModified))
        list = curl_slist_append(list, ("If-Modified-Since: " + request.lastModified).c_str());
    return HeaderList(list);
}

void SetCallbacks(CURL* handle, Exchange& exchange) {
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
}

Easy SetUpHandle(const TransferRequest& request, const NetworkOptions& options, curl_slist* headers,
                 Exchange& exchange, char* errorText) {
    Easy easy(curl_easy_init());
    CURL* handle = easy.get();
    if (!handle)
        return easy;
    exchange.easy = handle;
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    // Hops are followed by hand, one request each, so that every one is checked.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, UserAgent().c_str());
    if (request.acceptCompressed)
        curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    else
        curl_easy_setopt(handle, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytesPerSecond);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, options.lowSpeedSeconds);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    // A large receive buffer means fewer reads per MiB over TLS; larger ones gain nothing more.
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, 512L * 1024L);
    // No read-ahead for OpenSSL (CURLOPT_SSL_CTX_FUNCTION), though it would save a system call per
    // TLS record: libcurl asks SSL_pending whether more is buffered, which does not count records
    // read ahead, so the last records of a reply on a kept-open connection would wait unread.
    SetCallbacks(handle, exchange);
    return easy;
}

// What a failed perform means to a person: the deadline, an interruption, an overlong header
// line (libcurl says "out of memory" for it) or libcurl's own words: its error buffer, which
// names the host or the cause, else the code's general text (the buffer mostly repeats it).
std::string FailureReason(CURLcode code, const char* errorText, const Exchange& exchange,
                          const NetworkOptions& options, const std::string& url) {
    const bool pastDeadline = SteadyClock::now() >= exchange.deadlineAt;
    if (exchange.stop == Stop::Interrupted)
        return std::string(kInterruptedReason);
    if (exchange.stop == Stop::Deadline || (code == CURLE_OPERATION_TIMEDOUT && pastDeadline))
        return "The transfer took longer than the deadline of " + DeadlineText(options.deadline) + " (" + url + ")";
    if (code == CURLE_OUT_OF_MEMORY && exchange.http && !exchange.headerEnded)
        return "The server sent a header line longer than " + std::to_string(CURL_MAX_HTTP_HEADER / 1024) +
               " KiB (" + url + ")";
    const std::string detail = errorText ? Trim(errorText) : std::string();
    return (detail.empty() ? std::string(curl_easy_strerror(code)) : detail) + " (" + url + ")";
}

// One request to url; false with the reason in result when it did not get a whole reply.
bool RunHop(CURL* handle, const std::string& url, Exchange& exchange, char* errorText,
            const NetworkOptions& options, TransferResult& result) {
    const std::string scheme = SchemeOf(url);
    if (scheme != "http" && scheme != "https" && scheme != "ftp") {
        result.reason = "Unsupported address " + url + " (http, https and ftp only)";
        return false;
    }
    exchange.http = IsHttpScheme(scheme);
    exchange.headerEnded = false;
    errorText[0] = '\0';
    // The progress callback ends the hop at the deadline; libcurl's own limit, a second later
    // (its clock rounds), is only the backstop, so that its firing always means the deadline passed.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(exchange.deadlineAt - SteadyClock::now());
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(left.count(), 0) + 1000));
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    const CURLcode code = curl_easy_perform(handle);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.responseCode);
    result.finalUrl = url;
    result.etag = exchange.etag;
    result.lastModified = exchange.lastModified;
    result.retryAfter = exchange.retryAfter;
    result.bodyBytes = exchange.bodyBytes;
    if (exchange.sinkFailure)
        result.reason = ExceptionText(exchange.sinkFailure);
    else if (code != CURLE_OK)
        result.reason = FailureReason(code, errorText, exchange, options, url);
    return !exchange.sinkFailure && code == CURLE_OK;
}

enum class Next { Follow, Done, Fail };

// What an HTTP reply's status means for the fetch.
Next AfterReply(CURL* handle, RedirectChain& hops, const NetworkOptions& options, TransferResult& result) {
    const long status = result.responseCode;
    if (status == 304) {
        result.status = TransferStatus::NotModified;
        return Next::Done;
    }
    if (IsRedirectStatus(status)) {
        char* location = nullptr;
        curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location);
        return hops.follow(status, location ? location : "", options.maxRedirects, result) ? Next::Follow : Next::Fail;
    }
    if (status != 200) {
        result.reason = "HTTP " + std::to_string(status) + " from " + hops.url();
        return Next::Fail;
    }
    return Next::Done;
}

TransferResult Finish(BodyWriter& sink, TransferResult result) {
    if (result.status == TransferStatus::NotModified)
        return result;
    try {
        sink.finish();
    } catch (const std::exception& error) {
        result.reason = error.what();
        return result;
    }
    result.status = TransferStatus::Complete;
    return result;
}

}  // namespace

TransferResult FetchOverHttp(const TransferRequest& request, const NetworkOptions& options, BodyWriter& sink,
                             const ProgressCallback& progress) {
    EnsureCurlGlobal();
    TransferResult result;
    Exchange exchange;
    exchange.sink = &sink;
    exchange.progress = &progress;
    exchange.deadlineAt = SteadyClock::now() + options.deadline;
    exchange.interrupted = options.interrupted;
    char errorText[CURL_ERROR_SIZE] = {};
    const HeaderList headers = ConditionHeaders(request);
    const Easy easy = SetUpHandle(request, options, headers.get(), exchange, errorText);
    if (!easy) {
        result.reason = "Cannot start libcurl";
        return result;
    }
    RedirectChain hops(request.url);
    for (;;) {
        if (!RunHop(easy.get(), hops.url(), exchange, errorText, options, result))
            return result;
        if (!exchange.http)
            break;
        const Next next = AfterReply(easy.get(), hops, options, result);
        if (next == Next::Fail)
            return result;
        if (next == Next::Done)
            break;
    }
    return Finish(sink, std::move(result));
}

}  // namespace orbitrove::update
