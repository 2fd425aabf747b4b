#include "SocketResets.h"

namespace orbitrove::testing {

bool ResetAlwaysSeenAsReset() { return false; }

}  // namespace orbitrove::testing
