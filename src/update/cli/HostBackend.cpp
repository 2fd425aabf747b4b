/*
 * Settles which Wine prefix supplies SkyMap Pro's settings, once for the current run and once for
 * the runs of a timer. The run's choice goes into locations.winePrefix and turns an exception into
 * a reason, while the timer's choice returns a folder with a note and lets exceptions pass.
 */
#include "update/cli/HostBackend.h"

#include <cstdlib>
#include <exception>

#include "text/PrintSafe.h"
#include "settings/WinePrefix.h"

namespace orbitrove::update::cli {

bool UseWinePrefix(const std::optional<std::string>& option, settings::StoreLocations& locations, std::ostream& note,
                   std::string& reason) {
    try {
        const auto prefix = settings::SelectWinePrefix(option);
        locations.winePrefix = prefix;
        // Without the option, a run that finds no prefix says nothing; only a folder the user
        // named is worth the note.
        if (option && !prefix)
            note << "orbitrove-update: " << text::PrintableText(*option)
                 << " holds no SkyMap Pro settings; SkyMap Pro's values go to Orbitrove's own store\n";
        return true;
    } catch (const std::exception& error) {
        reason = error.what();
        return false;
    }
}

TimerPrefix WinePrefixForTimer(const std::optional<std::string>& option) {
    const char* variable = std::getenv("WINEPREFIX");
    const std::filesystem::path candidate = settings::WinePrefixCandidate(option).lexically_normal();
    TimerPrefix chosen;
    // A folder named by the option or a non-empty WINEPREFIX is kept even without SkyMap Pro's
    // keys, and the note then says so; the fallback candidate must hold them.
    if (option || (variable && *variable) || settings::HoldsSkymapKeys(candidate)) {
        chosen.prefix = candidate.string();
        chosen.note = "Its runs use the Wine prefix " + candidate.string() +
                      (settings::HoldsSkymapKeys(candidate) ? "." : ", which holds no SkyMap Pro settings yet.");
    } else {
        chosen.note = "No Wine prefix holds SkyMap Pro's settings (" + candidate.string() +
                      " does not): its runs keep SkyMap Pro's values in Orbitrove's own store. With SkyMap Pro "
                      "in another prefix, install the timer again with --wine-prefix DIR.";
    }
    return chosen;
}

}  // namespace orbitrove::update::cli
