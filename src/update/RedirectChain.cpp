#include "update/RedirectChain.h"

#include <cctype>
#include <utility>

namespace orbitrove::update {

std::string SchemeOf(const std::string& url) {
    const auto colon = url.find("://");
    std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, colon);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

bool IsRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

RedirectChain::RedirectChain(std::string firstUrl) : url_(std::move(firstUrl)) { visited_.insert(url_); }

bool RedirectChain::follow(long status, const std::string& location, int maxRedirects, TransferResult& result) {
    if (location.empty()) {
        result.reason = "HTTP " + std::to_string(status) + " without a Location from " + url_;
        return false;
    }
    if (SchemeOf(url_) == "https" && SchemeOf(location) != "https") {
        result.reason = "Refused redirect from https down to " + location;
        return false;
    }
    if (visited_.count(location)) {
        result.redirectLoop = true;
        result.reason = "Redirect loop: " + url_ + " sends back to " + location;
        return false;
    }
    if (++count_ > maxRedirects) {
        result.redirectLoop = true;
        result.reason =
            "Too many redirects (more than " + std::to_string(maxRedirects) + "), last to " + location;
        return false;
    }
    permanentSoFar_ = permanentSoFar_ && (status == 301 || status == 308);
    if (permanentSoFar_)
        result.movedTo = location;
    url_ = location;
    visited_.insert(url_);
    return true;
}

}  // namespace orbitrove::update
