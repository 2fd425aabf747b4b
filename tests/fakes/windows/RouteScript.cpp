// Under Wine the route script runs beside the test, started by scripts/test-windows.sh.
#include "RouteScript.h"

#include <cstdlib>

namespace orbitrove::testing {

std::string RouteScriptBase() {
    const char* base = std::getenv("ORBITROVE_TEST_HTTP_URL");
    return base ? base : "";
}

}  // namespace orbitrove::testing
