#pragma once
// Runs one of Wine's programs ("reg", "winepath") for a prefix, as a child process.
#include <filesystem>
#include <string>
#include <vector>

namespace orbitrove::settings {

struct WineToolResult {
    int exitCode = -1;   // -1: could not start, or ended by a signal
    std::string output;  // standard output and error together
};

// `wine args...` with WINEPREFIX set to prefix and Wine's debug output off. The output goes
// through a temporary file rather than a pipe: a wineserver that the call starts outlives it and
// would keep a pipe open.
WineToolResult RunWineTool(const std::filesystem::path& prefix, const std::vector<std::string>& args);

}  // namespace orbitrove::settings
