#pragma once
// The comet and satellite commands' body: the URL check and GetHTTP.
#include <string>

#include "catalog/Catalogues.h"
#include "download/BuiltinSettings.h"
#include "ports/Dialogs.h"
#include "ports/StatusLog.h"
#include "settings/Stores.h"

namespace orbitrove::download {
namespace net { class HttpClient; }

struct HttpFetchContext {
    std::string downloadPath;
    ports::Dialogs& dialogs;
    ports::StatusLog& log;
    net::HttpClient& client;
    const BuiltinSettings& builtins;
    // The floppy check boxes at the moment of the fetch.
    bool cometFloppyChecked = false;
    bool satelliteFloppyChecked = false;
};

inline constexpr const char* kPleaseSetUrl = "Please set the URL path";
inline constexpr const char* kFtpNotSupported =
    "Please note that this version does not yet support comet or \r\nsatellite ftp downloads.  Please use a valid http URL.";
inline constexpr const char* kIncorrectProtocol =
    "Incorrect Protocol.  Please ensure that the protocol type is included with \r\nthe URL (eg http://).";
inline constexpr const char* kHostCannotBeReached =
    "The host site cannot be reached. Check your internet connection and \r\ntry again shortly.";
inline constexpr const char* kUrlWrong = "An error has occurred ... perhaps the URL is wrong";
inline constexpr const char* kFloppyQuestion =
    "FLOPPY COPY\r\nPlease ensure a floppy is in the drive, then click OK to copy.";

// Reads the kind's URL setting and either fetches or shows one of the three messages.
// kind is the comet or satellite kind; the URL is read from the stores at locations.
// Registry errors of the read escape.
void CheckUrlAndFetch(const settings::StoreLocations& locations, catalog::Kind kind, HttpFetchContext& context);

// Fetches the URL into the kind's catalogue file; reports every outcome itself.
void GetHTTP(const std::string& url, catalog::Kind kind, HttpFetchContext& context);

}  // namespace orbitrove::download
