#pragma once
// The check a new catalogue passes between unpacking and replacing the old file.
#include <cstdint>
#include <functional>
#include <string>

namespace orbitrove::update {

struct ValidationOutcome {
    bool ok = true;
    std::uint64_t records = 0;  // what the file holds, counted in unit ("element sets", ...)
    std::string unit;
    std::string reason;  // why a file failed; shown to the user and kept in the state
};

// Runs on the complete temporary file; a failed outcome keeps the old catalogue.
using Validator = std::function<ValidationOutcome(const std::string& path)>;

// Accepts every file without counting: the default until format checks are plugged in.
inline ValidationOutcome AcceptUnchecked(const std::string&) { return {}; }

}  // namespace orbitrove::update
