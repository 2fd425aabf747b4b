#pragma once
// The --help text, which tells what this platform's build does: posix/Usage.cpp names the systemd
// timer, the system's CA file and the Wine prefix; windows/Usage.cpp the Task Scheduler and the
// Windows certificate store.
namespace orbitrove::update::cli {

const char* UsageText();

}  // namespace orbitrove::update::cli
