#pragma once
// A property a fuzz target checks: when it does not hold, the input is a finding.
#include <cstdio>
#include <cstdlib>

namespace orbitrove::fuzz {

inline void Require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property failed: %s\n", property);
        std::abort();
    }
}

}  // namespace orbitrove::fuzz
