#pragma once
// Runs one of Wine's programs ("reg", "winepath") for a prefix, as a child process bounded by
// the calls' deadline and interruption (WineCalls.h).
#include <filesystem>
#include <string>
#include <vector>

#include "settings/WineCalls.h"

namespace orbitrove::settings {

struct WineToolResult {
    int exitCode = -1;   // -1: it did not run to its end (see ended)
    std::string output;  // standard output and error together
    // Empty when it ran to its end; else what stopped it ("did not finish within 60 s",
    // "was interrupted", "cannot be started: ..."), for a message naming the call.
    std::string ended;
};

// `wine args...` with WINEPREFIX set to prefix and Wine's debug output off. A call past the
// deadline, or interrupted, is ended with everything it started in its process group (a
// wineserver it starts leaves that group, and stays).
WineToolResult RunWineTool(const std::filesystem::path& prefix, const std::vector<std::string>& args,
                           const WineCalls& calls = {});

}  // namespace orbitrove::settings
