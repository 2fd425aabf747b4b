#pragma once
// Values built into the applet; tests replace them.
#include <chrono>
#include <cstdint>
#include <string>

#include "download/FloppyDrive.h"
#include "download/net/Timeouts.h"
#include "fs/Paths.h"

namespace orbitrove::download {

// The clients' time limits live with them.
using net::NetTimeouts;

struct BuiltinSettings {
    // The Minor Planet Center's anonymous FTP host (pub/MPCORB/) and Lowell Observatory's (pub/elgb/).
    std::string mpcorbServer = "cfa-ftp.harvard.edu";
    std::string astorbServer = "ftp.lowell.edu";
    std::uint16_t ftpPort = 21;
    std::string ftpUser = "anonymous";
    std::string anonymousPassword = "orbitrove@users.noreply.example.org";
    std::string floppyRoot = FloppyDriveRoot();
    NetTimeouts timeouts;
    // How long the full progress bar is held at the end of a transfer.
    std::chrono::milliseconds endOfTransferHold{1000};
    // A reply body larger than this ends the HTTP fetch before memory runs out.
    std::uint64_t httpBodyLimit = 256ull << 20;
};

// The floppy path of a file: the floppy root followed by the file name.
inline std::string FloppyPath(const BuiltinSettings& builtins, const std::string& fileName) {
    const std::string& root = builtins.floppyRoot;
    if (!root.empty() && (root.back() == '/' || root.back() == '\\'))
        return root + fileName;
    return fs::JoinPath(root, fileName);
}

}  // namespace orbitrove::download
