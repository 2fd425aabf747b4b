#include "update/cli/ProcessEntry.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>

namespace orbitrove::update::cli {

ProcessEntry ReadProcessEntry(int argc, char** argv) {
    ProcessEntry entry;
    entry.arguments.assign(argv + 1, argv + argc);
    std::error_code ignored;
    entry.executable = std::filesystem::read_symlink("/proc/self/exe", ignored).string();
    entry.errorsToTerminal = ::isatty(STDERR_FILENO) == 1;
    winsize size{};
    if (entry.errorsToTerminal && ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        entry.terminal.width = size.ws_col;
    return entry;
}

// A terminal on Linux belongs to a shell that outlives the program.
void WaitForKeyBeforeClosing(std::ostream&) {}

}  // namespace orbitrove::update::cli
