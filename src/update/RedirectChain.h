#pragma once
// The redirect policy of every transfer, whatever carries it: one request per hop, never from
// https down to http, no circles, at most maxRedirects hops; a chain of permanent moves from
// the first request on gives movedTo.
#include <set>
#include <string>

#include "update/Transfer.h"

namespace orbitrove::update {

// The scheme of an address in lower case; empty without "://".
std::string SchemeOf(const std::string& url);

bool IsRedirectStatus(long status);

class RedirectChain {
public:
    explicit RedirectChain(std::string firstUrl);

    // The address the current hop asks.
    const std::string& url() const { return url_; }

    // A redirect reply (status, its Location, empty when it had none): true when the next hop
    // goes to url(); false with result.reason (and redirectLoop for circles and long chains).
    bool follow(long status, const std::string& location, int maxRedirects, TransferResult& result);

private:
    std::string url_;
    std::set<std::string> visited_;
    int count_ = 0;
    bool permanentSoFar_ = true;
};

}  // namespace orbitrove::update
