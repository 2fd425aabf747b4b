/*
 * Turns the command line into Options in one pass, then checks the whole. Each argument is matched
 * against the flags, then the options that take a value, then the catalogue names, and the first
 * error ends the parsing with nothing returned. Only afterwards are actions that exclude other
 * choices refused and gaps filled: all catalogues when none was named, the CA file from the
 * environment.
 */
#include "update/cli/Options.h"

#include <algorithm>
#include <cstdlib>

#include "schedule/Every.h"

namespace orbitrove::update::cli {

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options options;
    // An option's value: the next argument, or the text after "=".
    auto valueOf = [&](std::size_t& i, const std::string& name, std::string& value) {
        const std::string& arg = args[i];
        // The "=" is compared along with the name, so a longer option that merely starts with the
        // name does not match. For "--ca-file=/a" the name has 9 characters and the value starts
        // at index 10.
        if (arg.size() > name.size() && arg.compare(0, name.size() + 1, name + "=") == 0) {
            value = arg.substr(name.size() + 1);
            return true;
        }
        if (arg != name)
            return false;
        if (i + 1 >= args.size()) {
            // Returns true although the value is missing: the option was recognised, so the
            // else-if chain stops there and the error check after it ends the parsing.
            error = name + " needs a value";
            return true;
        }
        value = args[++i];
        return true;
    };

    bool namedKinds = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string value;
        if (arg == "--install-timer" || arg.rfind("--install-timer=", 0) == 0) {
            // EVERY is optional: the next argument is it only when it is no option or catalogue.
            std::string every(schedule::kDefaultEvery);
            // In "--install-timer comet" the word comet is left for the next pass, which takes it
            // as a catalogue; the check on lone actions then refuses the pair.
            if (arg != "--install-timer")
                every = arg.substr(arg.find('=') + 1);
            else if (i + 1 < args.size() && args[i + 1].rfind("-", 0) != 0 && !catalog::KindNamed(args[i + 1]))
                every = args[++i];
            options.installTimer = schedule::ParseEvery(every);
            if (!options.installTimer)
                error = "--install-timer: cannot run every \"" + every +
                        "\" (" + std::string(schedule::kEveryExamples) + ")";
        } else if (arg == "--remove-timer")
            options.removeTimer = true;
        else if (arg == "--status")
            options.status = true;
        else if (arg == "--from-timer")
            options.fromTimer = true;
        else if (arg == "--notify")
            options.notify = true;
        else if (arg == "--force")
            options.force = true;
        else if (arg == "--quiet")
            options.quiet = true;
        else if (arg == "--json")
            options.json = true;
        else if (arg == "--help" || arg == "-h" || arg == "/?")  // "/?" as Windows programs take it
            options.help = true;
        else if (arg == "--version")
            options.version = true;
        else if (valueOf(i, "--ca-file", value))
            options.caFile = value;
        else if (valueOf(i, "--download-dir", value))
            options.downloadDir = value;
        else if (valueOf(i, "--wine-prefix", value))
            options.winePrefix = value;
        else if (const auto kind = catalog::KindNamed(arg)) {
            namedKinds = true;
            // A catalogue named twice is kept once.
            if (std::find(options.kinds.begin(), options.kinds.end(), *kind) == options.kinds.end())
                options.kinds.push_back(*kind);
        } else {
            error = arg.rfind("-", 0) == 0 ? "unknown option " + arg
                                           : "unknown catalogue " + arg + " (comet, satellite or asteroid)";
        }
        if (!error.empty())
            return std::nullopt;
    }
    const int actions =
        options.status + options.installTimer.has_value() + options.removeTimer + options.downloadDir.has_value();
    // The flags add up as 0 or 1. "--status --force" has one action and is still refused, while
    // --json, --quiet and --wine-prefix may go with an action.
    if (actions > 1 || (actions == 1 && (namedKinds || options.force || options.fromTimer || options.notify))) {
        error = "--status, --install-timer, --remove-timer and --download-dir go alone (the timer refreshes all "
                "three catalogues)";
        return std::nullopt;
    }
    if (options.kinds.empty())
        for (const catalog::Catalogue& c : catalog::kCatalogues)
            options.kinds.push_back(c.kind);
    // Puts the kinds in enumerator order, whatever their order on the command line.
    std::sort(options.kinds.begin(), options.kinds.end());
    // The command line wins over the environment; "--ca-file=" leaves the name empty and so falls
    // back to the variable too.
    if (options.caFile.empty())
        if (const char* file = std::getenv("ORBITROVE_CA_FILE"))
            options.caFile = file;
    return options;
}

}  // namespace orbitrove::update::cli
