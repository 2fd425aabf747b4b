#pragma once
// The commands of orbitrove-reg, with reg.exe's syntax, on the registry stores of this machine.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "settings/Stores.h"

namespace orbitrove::regtool {

// Asks a Yes/No question; nothing when nobody can answer (no terminal), so that a script gets a
// clear refusal instead of a prompt that waits for ever.
using Confirm = std::function<std::optional<bool>(const std::string& question)>;

// Runs one command line (the arguments after the program name) and returns the exit code:
// 0 on success, 1 on any error. Results go to out, errors ("ERROR: ...") to err.
int RunRegTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const Confirm& confirm,
               const settings::StoreLocations& locations);

// The usage of one command ("add", "query", ...), or of all for an empty or unknown name.
std::string UsageText(const std::string& command = {});

}  // namespace orbitrove::regtool
