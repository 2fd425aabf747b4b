#pragma once
// A random pause before a run the timer started, so that many users' timers do not all ask the
// sources in the same second. A run started by hand starts at once.
#include <chrono>
#include <functional>

namespace orbitrove::schedule {

inline constexpr std::chrono::seconds kMaximumStartDelay = std::chrono::minutes(5);

// A uniformly drawn whole number of seconds in [0, maximum].
using RandomSeconds = std::function<std::chrono::seconds(std::chrono::seconds maximum)>;
using Sleep = std::function<void(std::chrono::seconds)>;

// The pause taken: none unless fromTimer (the timer's service passes --from-timer); then a
// random one up to maximum, slept through sleep.
std::chrono::seconds DelayStart(bool fromTimer, std::chrono::seconds maximum, const RandomSeconds& random,
                                const Sleep& sleep);

// Draws from std::random_device.
RandomSeconds SystemRandom();
// std::this_thread::sleep_for.
Sleep RealSleep();

}  // namespace orbitrove::schedule
