#pragma once
// The command line of orbitrove-update.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "catalog/Catalogues.h"

namespace orbitrove::update::cli {

struct Options {
    std::vector<catalog::Kind> kinds;  // in the order of the table; all three when none was named
    bool force = false;
    bool quiet = false;
    bool json = false;
    bool help = false;
    bool version = false;
    bool fromTimer = false;  // started by the timer: wait a random while first
    bool status = false;     // show the table of the catalogues instead of fetching
    // --install-timer [EVERY]: the interval, "6h" when EVERY was left out.
    std::optional<std::chrono::minutes> installTimer;
    bool removeTimer = false;
    bool notify = false;                    // the whole run's outcome also as a desktop notification
    std::optional<std::string> downloadDir;  // --download-dir: store it and fetch nothing
    std::string caFile;                     // --ca-file, else $ORBITROVE_CA_FILE
    std::optional<std::string> winePrefix;  // --wine-prefix
};

// The arguments after the program name; nothing and a reason in error for a usage error.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);


}  // namespace orbitrove::update::cli
