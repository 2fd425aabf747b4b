#include "update/cli/HostBackend.h"

#include <exception>

#include "text/PrintSafe.h"
#include "settings/posix/WinePrefix.h"

namespace orbitrove::update::cli {

bool ChooseHostSettings(const std::optional<std::string>& option, settings::StoreLocations& locations, std::ostream& note,
                   std::string& reason) {
    try {
        const auto prefix = settings::SelectWinePrefix(option);
        locations.winePrefix = prefix;
        if (option && !prefix)
            note << "orbitrove-update: " << text::PrintableText(*option)
                 << " holds no SkyMap Pro settings; SkyMap Pro's values go to Orbitrove's own store\n";
        return true;
    } catch (const std::exception& error) {
        reason = error.what();
        return false;
    }
}

}  // namespace orbitrove::update::cli
