// orbitrove-reg: add, query, delete, import and export registry values, like reg.exe.
#include <unistd.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "RegCommands.h"
#include "settings/posix/WinePrefix.h"

namespace {

// reg.exe's question on the terminal; nothing to ask on when the input is not one.
std::optional<bool> AskOnTerminal(const std::string& question) {
    if (!::isatty(STDIN_FILENO))
        return std::nullopt;
    for (;;) {
        std::cout << question << std::flush;
        std::string answer;
        if (!std::getline(std::cin, answer))
            return false;
        for (char& c : answer)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        if (answer == "y" || answer == "yes")
            return true;
        if (answer == "n" || answer == "no")
            return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The stores, built once here. SkyMap Pro's keys shown and changed where SkyMap Pro under
    // Wine reads them.
    auto locations = orbitrove::settings::StoreLocations::fromEnvironment();
    try {
        locations.winePrefix = orbitrove::settings::SelectWinePrefix(orbitrove::settings::TakeWinePrefixOption(args));
    } catch (const std::exception& error) {
        std::cerr << "ERROR: " << error.what() << "\n";
        return 1;
    }
    int code = orbitrove::regtool::RunRegTool(args, std::cout, std::cerr, AskOnTerminal, locations);
    std::cout.flush();
    return std::cout ? code : 1;
}
