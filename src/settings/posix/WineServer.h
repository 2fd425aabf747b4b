#pragma once
// Whether a wineserver runs for a Wine prefix, and a hold that keeps one from starting.
//
// A running wineserver owns the prefix's registry in memory and rewrites user.reg and system.reg
// from it, so a file written behind its back is lost. A wineserver holds a lock on the file
// "lock" in its socket folder for as long as it runs; taking that lock ourselves tells us none is
// running and, while we keep it, makes a starting one give way (its client waits and tries again).
#include <filesystem>
#include <string>
#include <vector>

namespace orbitrove::settings {

class WineServerHold {
public:
    // Takes every lock that a wineserver for prefix would hold; never throws.
    explicit WineServerHold(const std::filesystem::path& prefix);
    ~WineServerHold();
    WineServerHold(const WineServerHold&) = delete;
    WineServerHold& operator=(const WineServerHold&) = delete;

    // A wineserver for the prefix holds its lock, or a lock file is there that cannot be
    // opened as one (a link, no permission): the registry is Wine's to change, through `wine reg`.
    bool serverRunning() const { return running_; }

private:
    std::vector<int> locks_;
    bool running_ = false;
};

// "server-<dev>-<inode>" of the prefix folder, the last part of every socket folder Wine makes
// for it; empty when the prefix cannot be looked at.
std::string WineServerFolderName(const std::filesystem::path& prefix);

// The socket folders a wineserver for prefix may use, by Wine's own rules, every one of them:
// Debian's Wine takes /run/user/UID/wine whenever /run/user/UID exists, else the folder named in
// the prefix's "wineserver" file below $TMPDIR (or /tmp); upstream Wine takes /tmp/.wine-UID.
// Since the wineserver may have seen another $TMPDIR, or /run/user/UID may have come or gone
// since it started, all are tried, and so is the folder any of this user's processes has as its
// working folder under that name: a wineserver works in its socket folder.
std::vector<std::filesystem::path> WineServerFolders(const std::filesystem::path& prefix);

bool WineServerRunning(const std::filesystem::path& prefix);

}  // namespace orbitrove::settings
