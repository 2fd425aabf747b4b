#include "update/cli/HostBackend.h"

namespace orbitrove::update::cli {

bool UseWinePrefix(const std::string& dir, std::string& reason) {
    reason = "this build cannot register into a Wine prefix (" + dir + ")";
    return false;
}

}  // namespace orbitrove::update::cli
