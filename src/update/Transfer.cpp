/*
 * Downloads one address through libcurl and streams the body into a BodyWriter. Transfer sets up a
 * single easy handle and a single Exchange for the whole redirect chain; during each
 * curl_easy_perform the callbacks fill the Exchange, and the loop then copies it into the result
 * and decides whether to stop or go on. The sink gets bytes only from a 200 reply or an FTP
 * transfer, and its finish runs only after the last request succeeded. Failures come back as
 * result.reason with result.status left untouched.
 */
#include "update/Transfer.h"

#include <curl/curl.h>
#include <strings.h>

#include <cctype>
#include <exception>
#include <memory>
#include <set>

#include "fs/Files.h"

namespace orbitrove::update {

namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

// The function-local static is built by the first caller, even when several threads arrive
// together, and cleaned up at program exit.
void EnsureCurlGlobal() { static CurlGlobal global; }

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

std::string SchemeOf(const std::string& url) {
    const auto colon = url.find("://");
    std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, colon);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

bool IsHttpScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

// One request's view of the reply: headers of the last response, and the body fed to the sink
// only when the reply is the one that carries the catalogue.
struct Exchange {
    CURL* easy = nullptr;
    BodyWriter* sink = nullptr;
    // Set before each request, as a redirect can lead from http to ftp.
    bool http = true;
    std::string etag, lastModified, retryAfter;
    // Counts what the sink accepted, so skipped redirect and error pages add nothing.
    std::uint64_t bodyBytes = 0;
    // A C++ exception must not pass through libcurl's C frames, so OnBody parks it here for
    // Transfer to report.
    std::exception_ptr sinkFailure;
    const ProgressCallback* progress = nullptr;

    // Asked anew for each piece, because the code belongs to the reply now arriving: false during
    // a 302's page, true for the 200 that follows. FTP has its own reply codes, so the 200 test is
    // not applied to it.
    bool carriesBody() const {
        if (!http)
            return true;
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        return code == 200;
    }
};

std::string Trim(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// libcurl hands over one header line per call, without a terminating null, hence the explicit
// length. Returning anything but the full length would abort the transfer, so lines of no interest
// return it too.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::string line(data, size * count);
    // A new status line starts a new response (a 100 Continue, a redirect hop).
    if (line.rfind("HTTP/", 0) == 0) {
        // Otherwise a redirect's ETag would be reported with the next HTTP reply's catalogue when
        // that reply sends none.
        exchange.etag.clear();
        exchange.lastModified.clear();
        exchange.retryAfter.clear();
        return size * count;
    }
    const auto colon = line.find(':');
    if (colon == std::string::npos)
        return size * count;
    const std::string name = line.substr(0, colon);
    // Split at the first colon only, so the time in a Last-Modified such as "10:20:30 GMT" stays
    // whole.
    const std::string value = Trim(line.substr(colon + 1));
    // Header names ignore case, and HTTP/2 sends them in lower case.
    if (::strcasecmp(name.c_str(), "ETag") == 0)
        exchange.etag = value;
    else if (::strcasecmp(name.c_str(), "Last-Modified") == 0)
        exchange.lastModified = value;
    else if (::strcasecmp(name.c_str(), "Retry-After") == 0)
        exchange.retryAfter = value;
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
        // Makes curl_easy_perform fail at once instead of downloading the rest.
        return CURL_WRITEFUNC_ERROR;
    }
    exchange.bodyBytes += bytes;
    return bytes;
}

// libcurl passes a total of 0 while the size is unknown. The return value 0 lets the transfer
// continue; another value could abort it.
int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto& exchange = *static_cast<Exchange*>(user);
    if (exchange.progress && *exchange.progress && exchange.carriesBody())
        (*exchange.progress)(static_cast<std::uint64_t>(now), static_cast<std::uint64_t>(total));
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

std::string CurlReason(CURLcode code, const char* detail) {
    std::string text = curl_easy_strerror(code);
    if (detail && *detail)
        text += ": " + Trim(detail);
    return text;
}

}  // namespace

std::string UserAgent() { return "Orbitrove/" ORBITROVE_VERSION " orbitrove-update"; }

TransferResult Transfer(const TransferRequest& request, const NetworkOptions& options, BodyWriter& sink,
                        const ProgressCallback& progress) {
    EnsureCurlGlobal();
    TransferResult result;
    Easy easy(curl_easy_init());
    if (!easy) {
        result.reason = "Cannot start libcurl";
        return result;
    }

    HeaderList headers;
    {
        // The list copies each string, so the temporaries may go. The handle keeps only a pointer
        // to the list, so headers must live through every request of the loop.
        curl_slist* list = nullptr;
        if (!request.etag.empty())
            list = curl_slist_append(list, ("If-None-Match: " + request.etag).c_str());
        if (!request.lastModified.empty())
            list = curl_slist_append(list, ("If-Modified-Since: " + request.lastModified).c_str());
        headers.reset(list);
    }

    char errorText[CURL_ERROR_SIZE] = {};
    Exchange exchange;
    exchange.easy = easy.get();
    exchange.sink = &sink;
    exchange.progress = &progress;

    CURL* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    // Hops are followed below, one request each, so that every one is checked.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, UserAgent().c_str());
    // The empty string offers every encoding this libcurl can decode and has the body unpacked
    // before OnBody. Otherwise decoding is off and the sink gets the bytes as sent.
    if (request.acceptCompressed)
        curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    else
        curl_easy_setopt(handle, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    // These two work together: a transfer slower than the limit for that many seconds is ended. No
    // total time is set, so a large file may take long as long as it keeps moving.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytesPerSecond);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, options.lowSpeedSeconds);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, options.caFile.c_str());
    // Keeps libcurl from using signals for timeouts, which is unsuitable in a program with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange);
    // Progress is off by default, and OnProgress would not be called without this.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, 256L * 1024L);

    std::string url = request.url;
    std::set<std::string> visited;
    bool permanentSoFar = true;
    for (int hop = 0;; ++hop) {
        const std::string scheme = SchemeOf(url);
        if (scheme != "http" && scheme != "https" && scheme != "ftp") {
            result.reason = "Unsupported address " + url + " (http, https and ftp only)";
            return result;
        }
        // Entered before the request, so an address that redirects to itself is caught as well.
        // For A to B to A, the second hop finds A here.
        visited.insert(url);
        exchange.http = IsHttpScheme(scheme);
        errorText[0] = '\0';
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        const CURLcode code = curl_easy_perform(handle);
        // Copied before any check, so a failed transfer also reports its code, address and
        // headers.
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.responseCode);
        result.finalUrl = url;
        result.etag = exchange.etag;
        result.lastModified = exchange.lastModified;
        result.retryAfter = exchange.retryAfter;
        result.bodyBytes = exchange.bodyBytes;
        // Tested before the curl code, which would only say that writing failed, while the sink's
        // exception tells why.
        if (exchange.sinkFailure) {
            result.reason = ExceptionText(exchange.sinkFailure);
            return result;
        }
        if (code != CURLE_OK) {
            result.reason = CurlReason(code, errorText) + " (" + url + ")";
            return result;
        }
        // FTP has no redirects or 304 to sort out: a successful perform means the file has
        // arrived.
        if (!exchange.http) {
            break;
        }

        const long status = result.responseCode;
        // Returns without sink.finish, as no new body came.
        if (status == 304) {
            result.status = TransferStatus::NotModified;
            return result;
        }
        if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
            char* location = nullptr;
            // libcurl resolves a relative Location against the current address. The string belongs
            // to the handle, so it is copied into next before another request.
            curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location);
            if (!location) {
                result.reason = "HTTP " + std::to_string(status) + " without a Location from " + url;
                return result;
            }
            const std::string next = location;
            if (scheme == "https" && SchemeOf(next) != "https") {
                result.reason = "Refused redirect from https down to " + next;
                return result;
            }
            if (visited.count(next)) {
                result.redirectLoop = true;
                result.reason = "Redirect loop: " + url + " sends back to " + next;
                return result;
            }
            // With maxRedirects 5, hops 0 to 4 may each redirect and the sixth redirect is
            // refused; with 0 the first one is.
            if (hop + 1 > options.maxRedirects) {
                result.redirectLoop = true;
                result.reason = "Too many redirects (more than " + std::to_string(options.maxRedirects) +
                                "), last to " + next;
                return result;
            }
            // Once false it stays false: after 301 to B, 302 to C and 308 to D, movedTo is still
            // B.
            permanentSoFar = permanentSoFar && (status == 301 || status == 308);
            if (permanentSoFar)
                result.movedTo = next;
            url = next;
            continue;
        }
        // Other success codes fail too, such as 206, which carries only part of a file.
        if (status != 200) {
            result.reason = "HTTP " + std::to_string(status) + " from " + url;
            return result;
        }
        break;
    }

    try {
        // The sink can still reject the file here, so Complete is set only afterwards.
        sink.finish();
    } catch (const std::exception& error) {
        result.reason = error.what();
        return result;
    }
    result.status = TransferStatus::Complete;
    return result;
}

}  // namespace orbitrove::update
