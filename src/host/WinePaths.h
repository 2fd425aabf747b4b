#pragma once
// Paths across the boundary to a Wine prefix: the Windows path under which Wine shows a Linux
// file to SkyMap Pro, and the Linux file a Windows path of the prefix names.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace orbitrove::host {

// A file that no drive of the prefix leads to: SkyMap Pro could not open it.
class WinePathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// As Wine maps it: through the drive whose folder (a link in the prefix's dosdevices) holds the
// file most closely, C: for drive_c, Z: for the root; the lower letter where two drives lead to
// the same folder. Nothing when no drive leads there.
std::optional<std::string> WindowsPathFor(const std::filesystem::path& prefix, const std::string& linuxPath);

// "X:\..." or "X:/..." through the drive's link; each component matched without regard to case
// against what exists, the rest kept as written. Nothing for a path without a drive letter.
std::optional<std::string> LinuxPathFor(const std::filesystem::path& prefix, const std::string& windowsPath);

// The same for the prefix in use (the store locations' winePrefix); without one, paths pass unchanged.
// ToHostPath throws WinePathError for a file SkyMap Pro could not reach; FromHostPath leaves a
// path it cannot translate as it is, which then names no directory here.
std::string ToHostPath(const std::optional<std::filesystem::path>& prefix, const std::string& linuxPath);
std::string FromHostPath(const std::optional<std::filesystem::path>& prefix, const std::string& storedPath);
// A Linux path below the prefix as Wine finds it: its last component matched without regard to case.
std::string ResolveHostPath(const std::optional<std::filesystem::path>& prefix, const std::string& linuxPath);

}  // namespace orbitrove::host
