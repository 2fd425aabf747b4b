#include "update/cli/Interruption.h"

#include <csignal>

namespace orbitrove::update::cli {

namespace {

std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler may only touch a lock-free flag");

extern "C" void OnStopSignal(int) { gInterrupted.store(true); }

struct sigaction gPreviousTerm {};
struct sigaction gPreviousInt {};

}  // namespace

InterruptionScope::InterruptionScope() {
    gInterrupted.store(false);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in progress returns at once and looks at the flag. SA_RESETHAND: a
    // second signal of the same kind gets the default action and ends the process.
    action.sa_flags = SA_RESETHAND;
    ::sigaction(SIGTERM, &action, &gPreviousTerm);
    ::sigaction(SIGINT, &action, &gPreviousInt);
}

InterruptionScope::~InterruptionScope() {
    ::sigaction(SIGTERM, &gPreviousTerm, nullptr);
    ::sigaction(SIGINT, &gPreviousInt, nullptr);
}

const std::atomic<bool>& InterruptionScope::flag() const { return gInterrupted; }

}  // namespace orbitrove::update::cli
