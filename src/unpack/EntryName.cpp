#include "unpack/EntryName.h"

#include <algorithm>

namespace orbitrove::unpack {

std::optional<std::string> ExtractedName(std::string_view entryName) {
    const auto slash = entryName.find_last_of("/\\");
    const std::string_view bare = slash == std::string_view::npos ? entryName : entryName.substr(slash + 1);
    if (bare.empty() || bare == "." || bare == "..")
        return std::nullopt;
    return std::string(bare);
}

bool SameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace orbitrove::unpack
