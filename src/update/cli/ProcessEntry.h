#pragma once
// What the process was started with, as the rest of the program takes it: the arguments as
// UTF-8, the program's own path (the timer runs it again), and whether errors reach a terminal
// that can show a progress bar. posix/ProcessEntry.cpp on Linux, windows/ProcessEntry.cpp on Windows.
#include <string>
#include <vector>

namespace orbitrove::update::cli {

struct ProcessEntry {
    std::vector<std::string> arguments;  // without the program's name
    std::string executable;
    bool errorsToTerminal = false;
};

ProcessEntry ReadProcessEntry(int argc, char** argv);

}  // namespace orbitrove::update::cli
