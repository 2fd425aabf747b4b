// Holds the updater's run lock as a running update does, for the uninstaller's check
// (tests/windows/installer_check.sh): takes it, prints "held", and lets it go when its standard
// input closes.
#include <windows.h>

#include <cstdio>
#include <exception>

#include "schedule/RunLock.h"

int main() {
    using namespace orbitrove::schedule;
    try {
        RunLock lock = RunLock::Take(DefaultLockPath({}), WhenBusy::Fail);
        std::puts("held");
        std::fflush(stdout);
        char buffer[64];
        DWORD read = 0;
        while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr) && read > 0) {
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orbitrove_hold_run_lock: %s\n", error.what());
        return 1;
    }
}
