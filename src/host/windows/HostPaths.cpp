// On Windows SkyMap Pro sees the same file system as the updater: its paths are used as they are.
#include "host/HostPaths.h"

namespace orbitrove::host {

std::string ToHostPath(const std::optional<std::filesystem::path>&, const std::string& path) { return path; }

std::string FromHostPath(const std::optional<std::filesystem::path>&, const std::string& storedPath) {
    return storedPath;
}

std::string ResolveHostPath(const std::optional<std::filesystem::path>&, const std::string& path) { return path; }

}  // namespace orbitrove::host
