#include "update/cli/Usage.h"

#include "update/cli/Options.h"

namespace orbitrove::update::cli {

const char* UsageText() { return kUsage; }

}  // namespace orbitrove::update::cli
