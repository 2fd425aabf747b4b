#include "download/AsteroidFetch.h"

namespace orbitrove::download {
// Placeholder until the FTP fetch lands.
void RunAsteroidFetch(AsteroidFetchContext&) {}
}  // namespace orbitrove::download
