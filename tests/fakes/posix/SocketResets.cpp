#include "SocketResets.h"

namespace orbitrove::testing {

bool ResetAlwaysSeenAsReset() { return true; }

}  // namespace orbitrove::testing
