/*
 * Settles which Wine prefix SkyMap Pro's settings come from, by two separate paths. An ordinary
 * run asks settings::SelectWinePrefix and leaves the answer in the caller's locations before Run
 * uses them. The timer path touches no store locations: it returns a prefix to pass on and a
 * sentence for the user.
 */
#include "update/cli/HostBackend.h"

#include <cstdlib>
#include <exception>

#include "text/PrintSafe.h"
#include "settings/posix/WinePrefix.h"
#include "update/cli/Interruption.h"

namespace orbitrove::update::cli {

bool ChooseHostSettings(const std::optional<std::string>& option, settings::StoreLocations& locations, std::ostream& note,
                   std::string& reason) {
    try {
        // A wineserver that was stopped holds the question up to the calls' deadline; Ctrl-C or
        // SIGTERM meanwhile ends the call (in a process group of its own) with this process.
        InterruptionScope interruption;
        settings::WineCalls calls;
        calls.interrupted = &interruption.flag();
        const auto prefix = settings::SelectWinePrefix(option, calls);
        // An empty result is stored too and still counts as success. Only an exception gives
        // false, and main.cpp then prints reason and exits with kUsageOrSettings.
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

TimerPrefix WinePrefixForTimer(const std::optional<std::string>& option) {
    const char* variable = std::getenv("WINEPREFIX");
    const std::filesystem::path candidate = settings::WinePrefixCandidate(option).lexically_normal();
    TimerPrefix chosen;
    // An option or a non-empty WINEPREFIX is kept even if the candidate holds no keys yet;
    // otherwise the candidate must hold them, or chosen.prefix stays unset.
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
