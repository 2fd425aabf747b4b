// On Linux SkyMap Pro runs in a Wine prefix: its paths cross the prefix's drives (WinePaths.h).
// Without a prefix SkyMap Pro's settings are Orbitrove's own and paths pass unchanged.
#include "host/HostPaths.h"

#include "host/posix/WinePaths.h"

namespace orbitrove::host {

std::string ToHostPath(const std::optional<std::filesystem::path>& prefix, const std::string& localPath) {
    if (!prefix)
        return localPath;
    if (auto windows = WindowsPathFor(*prefix, localPath))
        return *windows;
    throw HostPathError("No drive of the Wine prefix " + prefix->string() + " leads to " + localPath +
                        ", so SkyMap Pro cannot read it");
}

std::string FromHostPath(const std::optional<std::filesystem::path>& prefix, const std::string& storedPath) {
    if (!prefix)
        return storedPath;
    return LinuxPathFor(*prefix, storedPath).value_or(storedPath);
}

std::string ResolveHostPath(const std::optional<std::filesystem::path>& prefix, const std::string& localPath) {
    return prefix ? CaseMatchedPath(localPath) : localPath;
}

}  // namespace orbitrove::host
