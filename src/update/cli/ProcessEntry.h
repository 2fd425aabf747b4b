#pragma once
// What the process was started with, as the rest of the program takes it: the arguments as
// UTF-8, the program's own path (the timer runs it again), and whether errors reach a terminal
// that can show a progress bar, and how wide it is. posix/ProcessEntry.cpp on Linux,
// windows/ProcessEntry.cpp on Windows (which also switches the console to UTF-8 and, where it
// can, to terminal controls).
#include <ostream>
#include <string>
#include <vector>

#include "update/cli/ProgressBar.h"

namespace orbitrove::update::cli {

struct ProcessEntry {
    std::vector<std::string> arguments;  // without the program's name
    std::string executable;  // on Windows the windowless orbitrove-updatew.exe when it is beside
    bool errorsToTerminal = false;
    TerminalTraits terminal;
    // Started from Explorer (a double click): the console is the program's own and closes with
    // it, so what it printed would be gone before it was read.
    bool aloneOnConsole = false;
};

ProcessEntry ReadProcessEntry(int argc, char** argv);

// For aloneOnConsole: says on out that a key closes the window, and waits for one.
void WaitForKeyBeforeClosing(std::ostream& out);

}  // namespace orbitrove::update::cli
