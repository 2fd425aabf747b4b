#pragma once
// The applet on Windows from start to end: the window, its presenter and the further-info
// window; the start-up (its boxes come before the window is shown); the message loop until the
// applet ends. The program's entry calls it with the built-in settings; tests with their own.
#include "download/BuiltinSettings.h"

namespace orbitrove::winui {

// The process's exit code. Whatever escapes is shown in the default error handler's box.
int RunApplet(int showCommand, download::BuiltinSettings builtins = {});

}  // namespace orbitrove::winui
