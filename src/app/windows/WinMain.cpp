// orbitrove.exe: the applet's window on Windows (src/winui), with the built-in settings.
#include <windows.h>

#include "winui/RunApplet.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) { return orbitrove::winui::RunApplet(showCommand); }
