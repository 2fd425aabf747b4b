#include "update/cli/ProcessEntry.h"

#include <unistd.h>

#include <filesystem>

namespace orbitrove::update::cli {

ProcessEntry ReadProcessEntry(int argc, char** argv) {
    ProcessEntry entry;
    entry.arguments.assign(argv + 1, argv + argc);
    std::error_code ignored;
    entry.executable = std::filesystem::read_symlink("/proc/self/exe", ignored).string();
    entry.errorsToTerminal = ::isatty(STDERR_FILENO) == 1;
    return entry;
}

}  // namespace orbitrove::update::cli
