/*
 * Fixes the end of a fetch once, on the steady clock, then tells from it and the caller's flag why
 * to stop and how long a wait may last.
 */
#include "update/windows/FetchDeadline.h"

#include <algorithm>

#include "update/Transfer.h"

namespace orbitrove::update {

FetchDeadline::FetchDeadline(std::chrono::seconds allowed, const std::atomic<bool>* interrupted)
    : allowed_(allowed), deadline_(Clock::now() + allowed), interrupted_(interrupted) {}

std::string FetchDeadline::stopReason() const {
    // Looked at first, so an interrupted fetch past its deadline still reports the interruption.
    if (interrupted_ && interrupted_->load())
        return std::string(kInterruptedReason);
    if (Clock::now() >= deadline_)
        return "the fetch took longer than the " + std::to_string(allowed_.count()) + " s allowed";
    return {};
}

std::chrono::milliseconds FetchDeadline::remaining() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
    // Past the deadline left is zero or negative, and 0.4 ms is cut to 0; all become 1 ms.
    return std::max(left, std::chrono::milliseconds(1));
}

}  // namespace orbitrove::update
