#pragma once
// Where SkyMap Pro's files are seen from this system: a path as SkyMap Pro is told it, and a path
// SkyMap Pro stored as this system opens it. On Linux SkyMap Pro runs in a Wine prefix and sees
// the files through the prefix's drives (posix/HostPaths.cpp); on Windows it sees the same file
// system as the updater and paths pass unchanged (windows/HostPaths.cpp).
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace orbitrove::host {

// A file SkyMap Pro could not reach from where it runs.
class HostPathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// prefix is the store locations' winePrefix: the Wine prefix in use, or none (paths pass unchanged).
// ToHostPath throws HostPathError for a file SkyMap Pro could not reach; FromHostPath leaves a
// path it cannot translate as it is, which then names no directory here.
std::string ToHostPath(const std::optional<std::filesystem::path>& prefix, const std::string& localPath);
std::string FromHostPath(const std::optional<std::filesystem::path>& prefix, const std::string& storedPath);
// A local path as SkyMap Pro finds it: within a Wine prefix its last component is matched
// without regard to case.
std::string ResolveHostPath(const std::optional<std::filesystem::path>& prefix, const std::string& localPath);

}  // namespace orbitrove::host
