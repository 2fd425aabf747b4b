#include <windows.h>

#include "update/cli/Interruption.h"

namespace orbitrove::update::cli {

namespace {

std::atomic<bool> gInterrupted{false};

// Runs on a thread of its own. Ctrl-C and Ctrl-Break stop the run; closing the console or
// logging off leave Windows a few seconds, enough for the run to clean up its staging file.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        gInterrupted.store(true);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

InterruptionScope::InterruptionScope() {
    gInterrupted.store(false);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

InterruptionScope::~InterruptionScope() { SetConsoleCtrlHandler(OnConsoleEvent, FALSE); }

const std::atomic<bool>& InterruptionScope::flag() const { return gInterrupted; }

}  // namespace orbitrove::update::cli
