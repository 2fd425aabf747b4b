#pragma once
// The drives of a Wine prefix: the Windows path under which Wine shows a Linux file to SkyMap
// Pro, and the Linux file a Windows path of the prefix names. HostPaths.h's Linux side.
#include <filesystem>
#include <optional>
#include <string>

namespace orbitrove::host {

// As Wine maps it: through the drive whose folder (a link in the prefix's dosdevices) holds the
// file most closely, C: for drive_c, Z: for the root; the lower letter where two drives lead to
// the same folder. Nothing when no drive leads there.
std::optional<std::string> WindowsPathFor(const std::filesystem::path& prefix, const std::string& linuxPath);

// "X:\..." or "X:/..." through the drive's link; each component matched without regard to case
// against what exists, the rest kept as written. Nothing for a path without a drive letter.
std::optional<std::string> LinuxPathFor(const std::filesystem::path& prefix, const std::string& windowsPath);

// The path with its last component matched without regard to case against the folder's entries,
// as Wine finds a file; unchanged when nothing matches.
std::string CaseMatchedPath(const std::string& linuxPath);

}  // namespace orbitrove::host
