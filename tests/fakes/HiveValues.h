#pragma once
// Small builders and readers of registry values for the settings stores' tests.
#include <cstdint>
#include <string>
#include <vector>

#include "settings/Hive.h"

namespace orbitrove::testing {

// A REG_DWORD whose low byte is low.
inline settings::Value Dword(std::uint8_t low) { return settings::Value{settings::ValueType::Dword, {low, 0, 0, 0}}; }

// The values' names, in the order given.
inline std::vector<std::string> Names(const std::vector<settings::NamedValue>& values) {
    std::vector<std::string> names;
    for (const auto& v : values)
        names.push_back(v.name);
    return names;
}

}  // namespace orbitrove::testing
