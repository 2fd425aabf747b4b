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

// The prefix the timer's runs are given (--wine-prefix), resolved when the timer is installed,
// since a timer's runs do not see the shell's $WINEPREFIX: the option's folder, else
// $WINEPREFIX, else ~/.wine when it holds SkyMap Pro's keys; none otherwise (on Windows never).
// note tells the user which, or why none. Throws when ~/.wine's registry cannot be read.
struct TimerPrefix {
    std::optional<std::string> prefix;  // absolute
    std::string note;
};
TimerPrefix WinePrefixForTimer(const std::optional<std::string>& option);

}  // namespace orbitrove::update::cli
