#include "download/ZipEntryName.h"

namespace orbitrove::download {

std::optional<std::string> ExtractedName(std::string_view entryName) {
    const auto slash = entryName.find_last_of("/\\");
    const std::string_view bare = slash == std::string_view::npos ? entryName : entryName.substr(slash + 1);
    if (bare.empty() || bare == "." || bare == "..")
        return std::nullopt;
    return std::string(bare);
}

}  // namespace orbitrove::download
