#include "download/HttpFetch.h"

namespace orbitrove::download {
// Placeholder until the HTTP fetch lands.
void CheckUrlAndFetch(const std::string&, HttpFetchContext&) {}
void GetHTTP(const std::string&, const std::string&, HttpFetchContext&) {}
}  // namespace orbitrove::download
