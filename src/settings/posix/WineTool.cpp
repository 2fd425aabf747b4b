/*
 * Runs one Wine program for a prefix: it builds the command line and an adjusted copy of this
 * process's environment, hands both to process::RunChild, and turns the way the child ended into
 * either an exit code or a description.
 */
#include "settings/posix/WineTool.h"

#include "process/ChildProcess.h"

extern char** environ;

namespace orbitrove::settings {

WineToolResult RunWineTool(const std::filesystem::path& prefix, const std::vector<std::string>& args,
                           const WineCalls& calls) {
    process::ChildCommand command;
    command.argv = {calls.program};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.keepOutput = true;
    std::vector<std::string> variables;
    // Inherited settings are dropped before ours are appended, so the child gets one entry for
    // each of these names. The match includes the "=", so a variable such as WINEPREFIXES is kept.
    for (char** entry = environ; *entry; ++entry) {
        std::string text(*entry);
        if (text.rfind("WINEPREFIX=", 0) != 0 && text.rfind("WINEDEBUG=", 0) != 0 && text.rfind("LC_ALL=", 0) != 0)
            variables.push_back(std::move(text));
    }
    variables.push_back("WINEPREFIX=" + prefix.string());
    variables.push_back("WINEDEBUG=-all");
    // Wine reads its arguments in the locale's character set: UTF-8, as our values are.
    variables.push_back("LC_ALL=C.UTF-8");
    command.environment = std::move(variables);

    const process::ChildLimits limits{calls.deadline, calls.interrupted};
    process::ChildResult child = process::RunChild(command, limits);
    WineToolResult result;
    result.output = std::move(child.output);
    // Exactly one of the two is filled in: exitCode keeps its -1 unless the child exited.
    if (child.end == process::ChildEnd::Exited)
        result.exitCode = child.exitCode;
    else
        result.ended = process::DescribeEnd(child, limits);
    if (child.end == process::ChildEnd::TimedOut)
        result.ended += " (the prefix's wineserver may be stopped or hung: wineserver -k ends it)";
    return result;
}

}  // namespace orbitrove::settings
