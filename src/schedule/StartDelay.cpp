#include "schedule/StartDelay.h"

#include <random>
#include <thread>

namespace orbitrove::schedule {

std::chrono::seconds DelayStart(bool fromTimer, std::chrono::seconds maximum, const RandomSeconds& random,
                                const Sleep& sleep) {
    if (!fromTimer || maximum <= std::chrono::seconds::zero())
        return std::chrono::seconds::zero();
    const std::chrono::seconds delay = random(maximum);
    if (delay > std::chrono::seconds::zero())
        sleep(delay);
    return delay;
}

RandomSeconds SystemRandom() {
    return [](std::chrono::seconds maximum) {
        std::random_device device;
        std::uniform_int_distribution<std::chrono::seconds::rep> draw(0, maximum.count());
        return std::chrono::seconds(draw(device));
    };
}

Sleep RealSleep() {
    return [](std::chrono::seconds delay) { std::this_thread::sleep_for(delay); };
}

}  // namespace orbitrove::schedule
