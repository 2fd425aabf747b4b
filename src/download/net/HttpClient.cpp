#include "download/net/HttpClient.h"

namespace orbitrove::download::net {
// Placeholder until the HTTP client lands.
ParsedUrl ParseHttpUrl(const std::string&) { return {}; }
HttpClient::HttpClient(ports::Pump& pump, ports::TransferEvents& events, NetTimeouts timeouts, std::uint64_t bodyLimit)
    : pump_(pump), events_(events), timeouts_(timeouts), bodyLimit_(bodyLimit) {}
HttpClient::~HttpClient() = default;
std::string HttpClient::get(const std::string&) { throw HttpSocketError("not available"); }
}  // namespace orbitrove::download::net
