// On Windows SkyMap Pro's settings are the real registry's: there is no Wine prefix to choose.
#include "update/cli/HostBackend.h"

namespace orbitrove::update::cli {

bool ChooseHostSettings(const std::optional<std::string>& option, settings::StoreLocations&, std::ostream&,
                   std::string& reason) {
    if (!option)
        return true;
    reason = "--wine-prefix: on Windows SkyMap Pro's settings are in the Windows registry; there is no Wine prefix";
    return false;
}

TimerPrefix WinePrefixForTimer(const std::optional<std::string>&) { return {}; }

}  // namespace orbitrove::update::cli
