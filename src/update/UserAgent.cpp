// How every transfer names itself to servers, whatever carries it.
#include "update/Transfer.h"

namespace orbitrove::update {

std::string UserAgent() { return "Orbitrove/" ORBITROVE_VERSION " orbitrove-update"; }

}  // namespace orbitrove::update
