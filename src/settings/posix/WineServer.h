#pragma once
// Whether a wineserver runs for a Wine prefix, and a hold that keeps one from starting.
//
// A running wineserver owns the prefix's registry in memory and rewrites user.reg and system.reg
// from it, so a file written behind its back is lost. A wineserver holds a lock on the file
// "lock" in its socket folder for as long as it runs; taking that lock ourselves tells us none is
// running and, while we keep it, makes a starting one give way (its client waits and tries again).
#include <filesystem>
#include <vector>

namespace orbitrove::settings {

class WineServerHold {
public:
    // Takes every lock that a wineserver for prefix would hold; never throws.
    explicit WineServerHold(const std::filesystem::path& prefix);
    ~WineServerHold();
    WineServerHold(const WineServerHold&) = delete;
    WineServerHold& operator=(const WineServerHold&) = delete;

    // A wineserver for the prefix holds its lock: the registry is its to change.
    bool serverRunning() const { return running_; }

private:
    std::vector<int> locks_;
    bool running_ = false;
};

// The socket folders a wineserver for prefix uses: Wine's /tmp/.wine-UID/server-DEV-INODE, and
// the folder named in the prefix's "wineserver" file (below $TMPDIR or /tmp), where Debian's
// Wine keeps it.
std::vector<std::filesystem::path> WineServerFolders(const std::filesystem::path& prefix);

bool WineServerRunning(const std::filesystem::path& prefix);

}  // namespace orbitrove::settings
