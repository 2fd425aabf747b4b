#include "update/cli/Options.h"

#include <algorithm>
#include <cstdlib>

namespace orbitrove::update::cli {

const char* const kUsage =
    "Usage: orbitrove-update [OPTION]... [comet] [satellite] [asteroid]\n"
    "Fetches the catalogues Orbitrove keeps for SkyMap Pro (all three when none is named)\n"
    "from their sources, over http, https or ftp, and registers them with SkyMap Pro.\n"
    "\n"
    "  --force             fetch even when the file in place is current\n"
    "  --quiet             print errors only\n"
    "  --json              one JSON object per catalogue on standard output\n"
    "  --ca-file FILE      trust the certificates in FILE instead of the system's\n"
    "                      (also $ORBITROVE_CA_FILE; for private mirrors)\n"
    "  --wine-prefix DIR   SkyMap Pro's Wine prefix\n"
    "  --help              show this text\n"
    "  --version           show the version\n"
    "\n"
    "Exit status: 0 when every catalogue named is current, 1 when any failed (its old file\n"
    "kept), 2 for a usage or settings error.\n";

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options options;
    // An option's value: the next argument, or the text after "=".
    auto valueOf = [&](std::size_t& i, const std::string& name, std::string& value) {
        const std::string& arg = args[i];
        if (arg.size() > name.size() && arg.compare(0, name.size() + 1, name + "=") == 0) {
            value = arg.substr(name.size() + 1);
            return true;
        }
        if (arg != name)
            return false;
        if (i + 1 >= args.size()) {
            error = name + " needs a value";
            return true;
        }
        value = args[++i];
        return true;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string value;
        if (arg == "--force")
            options.force = true;
        else if (arg == "--quiet")
            options.quiet = true;
        else if (arg == "--json")
            options.json = true;
        else if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--version")
            options.version = true;
        else if (valueOf(i, "--ca-file", value))
            options.caFile = value;
        else if (valueOf(i, "--wine-prefix", value))
            options.winePrefix = value;
        else if (const auto kind = catalog::KindNamed(arg)) {
            if (std::find(options.kinds.begin(), options.kinds.end(), *kind) == options.kinds.end())
                options.kinds.push_back(*kind);
        } else {
            error = arg.rfind("-", 0) == 0 ? "unknown option " + arg
                                           : "unknown catalogue " + arg + " (comet, satellite or asteroid)";
        }
        if (!error.empty())
            return std::nullopt;
    }
    if (options.kinds.empty())
        for (const catalog::Catalogue& c : catalog::kCatalogues)
            options.kinds.push_back(c.kind);
    std::sort(options.kinds.begin(), options.kinds.end());
    if (options.caFile.empty())
        if (const char* file = std::getenv("ORBITROVE_CA_FILE"))
            options.caFile = file;
    return options;
}

}  // namespace orbitrove::update::cli
