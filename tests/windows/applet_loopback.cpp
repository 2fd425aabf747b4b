// orbitrove.exe's window with the FTP servers on loopback, for the driver's asteroid runs: the
// built-in settings a test replaces, from the environment. Everything else is the program's own.
//   ORBITROVE_TEST_FTP_PORT   both asteroid servers are 127.0.0.1 at this port
#include <windows.h>

#include <cstdlib>
#include <string>

#include "winui/RunApplet.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    orbitrove::download::BuiltinSettings builtins;
    if (const char* port = std::getenv("ORBITROVE_TEST_FTP_PORT")) {
        builtins.mpcorbServer = builtins.astorbServer = "127.0.0.1";
        builtins.ftpPort = static_cast<std::uint16_t>(std::stoi(port));
    }
    return orbitrove::winui::RunApplet(showCommand, builtins);
}
