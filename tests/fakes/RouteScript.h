#pragma once
// The transfer tests' scripted routes (tests/windows/route_server.py: redirect chains, stalls in
// each phase of a reply, broken validators ...) as each platform reaches them: on Linux a python3
// child of the test program, started at the first call (posix/RouteScript.cpp); under Wine the
// one scripts/test-windows.sh started, named by ORBITROVE_TEST_HTTP_URL (windows/RouteScript.cpp).
#include <string>

namespace orbitrove::testing {

// "http://127.0.0.1:<port>", or empty when there is no such server (the test skips then).
std::string RouteScriptBase();

}  // namespace orbitrove::testing
