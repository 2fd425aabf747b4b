#pragma once
// Where SkyMap Pro's settings are read and its catalogues registered.
#include <optional>
#include <ostream>
#include <string>

#include "settings/Stores.h"

namespace orbitrove::update::cli {

// Chooses SkyMap Pro's registry as the applet does: the --wine-prefix folder, else $WINEPREFIX,
// else ~/.wine, when that prefix holds SkyMap Pro's keys; otherwise Orbitrove's own store. A
// prefix named on the command line that holds no SkyMap Pro keys is mentioned on note. False,
// with a reason, when the prefix's registry cannot be read. The prefix chosen (or none) goes
// into locations.winePrefix.
bool ChooseHostSettings(const std::optional<std::string>& option, settings::StoreLocations& locations, std::ostream& note,
                   std::string& reason);

}  // namespace orbitrove::update::cli
