#pragma once
// Runs another program and waits for it under a deadline (POSIX). The deadline covers the whole
// exchange, from the start to the end of the wait, and a flag that a signal sets ends the wait at
// once. The child runs in a process group of its own, which is killed whole when the wait ends
// early, so nothing it started is left behind holding its output or a lock.
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace orbitrove::process {

struct ChildLimits {
    std::chrono::milliseconds deadline = std::chrono::seconds(60);
    const std::atomic<bool>* interrupted = nullptr;  // watched while waiting
    std::chrono::milliseconds checkEvery{100};       // the longest pause between two looks at the flag
};

struct ChildCommand {
    std::vector<std::string> argv;  // argv[0] is looked up on PATH unless it holds a slash
    std::optional<std::vector<std::string>> environment;  // NAME=value each; none: this process's
    bool keepOutput = false;  // standard output and error together into ChildResult::output (else /dev/null)
};

enum class ChildEnd { Exited, Signalled, NotStarted, TimedOut, Interrupted };

struct ChildResult {
    ChildEnd end = ChildEnd::NotStarted;
    int exitCode = -1;    // when it Exited
    std::string output;   // what it wrote when keepOutput, also when it was ended early
    std::string problem;  // NotStarted: why
};

// Input is /dev/null. The output goes through an unnamed temporary file rather than a pipe: a
// process the child starts and leaves running (a wineserver) would keep a pipe open.
ChildResult RunChild(const ChildCommand& command, const ChildLimits& limits);

// "did not finish within 60 s", "was interrupted", "was ended by a signal", "cannot be started:
// ...", "exited with status 3": what happened to a child, for a message that names it first.
std::string DescribeEnd(const ChildResult& result, const ChildLimits& limits);

}  // namespace orbitrove::process
