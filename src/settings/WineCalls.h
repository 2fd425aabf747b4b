#pragma once
// How Orbitrove runs Wine's programs for a prefix (WineTool.h): which program is `wine`, how long
// one call may take, and the flag that ends a call at once. A call to a wineserver that was
// stopped would otherwise wait for ever, holding the updater's run lock.
#include <atomic>
#include <chrono>
#include <string>

namespace orbitrove::settings {

struct WineCalls {
    std::string program = "wine";  // looked up on PATH unless it holds a slash
    // One call from its start to its end, `wine` and what it starts in its process group:
    // a reg.exe on a running wineserver takes a second or two.
    std::chrono::milliseconds deadline = std::chrono::seconds(60);
    const std::atomic<bool>* interrupted = nullptr;  // set by a signal: the call ends at once
};

}  // namespace orbitrove::settings
