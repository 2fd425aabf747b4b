#pragma once
// The asteroid command's body: the FTP fetch of one of three catalogue forms.
#include <cstdint>
#include <functional>
#include <string>

#include "download/BuiltinSettings.h"
#include "host/SkymapHost.h"
#include "ports/Dialogs.h"
#include "ports/StatusLog.h"

namespace orbitrove::download {
namespace net { class FtpClient; }

inline constexpr const char* kHostUnreachable =
    "The host site is currently unreachable or the download has been aborted.";
inline constexpr const char* kDownloadAborted = "Download aborted.";
inline constexpr const char* kAsteroidFailureLine = "Transfer of asteroid data aborted";

struct AsteroidFetchContext {
    std::string downloadPath;
    std::string asteroidType;  // as read in the command's lock (may match no row)
    ports::Dialogs& dialogs;
    ports::StatusLog& log;
    net::FtpClient& client;
    const BuiltinSettings& builtins;
    std::int32_t& ftpFileSize;             // the main window's FtpFileSize
    bool asteroidFloppyChecked = false;    // the asteroid floppy box at the moment of the fetch
    // The host data directory for the MPCORB and ASTORB forms: the session gives SkyMap Pro's,
    // found through its store locations (host::CheckSkymapInstallPath); tests give a folder.
    std::function<void(std::string& dir, const std::string& downloadPath, ports::Dialogs& dialogs)>
        hostDataDirectory;
};

// The outcome reports of the fetch.
void ReportHostUnreachable(ports::Dialogs& dialogs, ports::StatusLog& log);
void ReportDownloadAborted(ports::Dialogs& dialogs, ports::StatusLog& log);
void ReportBytesTransferred(ports::StatusLog& log, std::uint64_t count, const std::string& asteroidType);

// Steps 5 (login settings) to 8 of the asteroid command, after the directory test has passed
// and the abort label is shown. Network failures are reported here; other failures escape.
void RunAsteroidFetch(AsteroidFetchContext& context);

}  // namespace orbitrove::download
