#pragma once
// Whether a field read from outside (a reply code, a size, a date's parts) is a number.
#include <string_view>

namespace orbitrove::text {

// At least one character, and only the ASCII digits: no sign, blank or locale's digits.
inline bool AllDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

}  // namespace orbitrove::text
