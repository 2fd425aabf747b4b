// orbitrove-update: refreshes the catalogues the applet fetches, from today's sources.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "text/PrintSafe.h"
#include "update/cli/HostBackend.h"
#include "update/cli/Options.h"
#include "update/cli/ProcessEntry.h"
#include "update/cli/Run.h"

namespace {

int Main(const orbitrove::update::cli::ProcessEntry& entry) {
    using namespace orbitrove::update::cli;
    using orbitrove::text::PrintableText;
    try {
        std::string error;
        const auto options = ParseOptions(entry.arguments, error);
        if (!options) {
            std::cerr << "orbitrove-update: " << orbitrove::text::PrintableText(error) << "\nTry 'orbitrove-update --help'.\n";
            return kUsageOrSettings;
        }

        // The one place the registry and host backend is chosen: SkyMap Pro's keys in its Wine
        // prefix when one holds them, else Orbitrove's own store. The timer's files only pass
        // the prefix on to the runs they start.
        // The run's context, built once here and passed down: the stores and the clock.
        RunContext context{orbitrove::settings::StoreLocations::fromEnvironment(), {}};
        if (!options->installTimer && !options->removeTimer) {
            std::string reason;
            if (!ChooseHostSettings(options->winePrefix, context.locations, std::cerr, reason)) {
                std::cerr << "orbitrove-update: " << orbitrove::text::PrintableText(reason) << '\n';
                return kUsageOrSettings;
            }
        }

        RunServices services;
        services.executable = entry.executable;
        services.terminal = entry.terminal;
        return Run(*options, context, std::cout, std::cerr, entry.errorsToTerminal, services);
    } catch (const std::exception& error) {
        std::cerr << "orbitrove-update: " << orbitrove::text::PrintableText(error.what()) << '\n';
    } catch (...) {
        std::cerr << "orbitrove-update: unexpected failure\n";
    }
    return kSomeFailed;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace orbitrove::update::cli;
    const ProcessEntry entry = ReadProcessEntry(argc, argv);
    const int status = Main(entry);
    if (entry.aloneOnConsole)
        WaitForKeyBeforeClosing(std::cout);
    return status;
}
