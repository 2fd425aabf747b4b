#include "update/HeaderValues.h"

namespace orbitrove::update {

namespace {

bool IsVisible(char c) { return c >= 0x21 && c <= 0x7E; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool FitsLength(std::string_view value) { return !value.empty() && value.size() <= kLongestValidator; }

}  // namespace

bool IsSafeEtag(std::string_view value) {
    if (!FitsLength(value))
        return false;
    for (const char c : value)
        if (!IsVisible(c))
            return false;
    return true;
}

bool IsSafeHttpDate(std::string_view value) {
    if (!FitsLength(value) || !IsVisible(value.front()) || !IsVisible(value.back()))
        return false;
    for (const char c : value)
        if (!IsVisible(c) && !IsBlank(c))
            return false;
    return true;
}

std::string KeptEtag(std::string_view value) { return IsSafeEtag(value) ? std::string(value) : std::string(); }

std::string KeptHttpDate(std::string_view value) {
    return IsSafeHttpDate(value) ? std::string(value) : std::string();
}

}  // namespace orbitrove::update
