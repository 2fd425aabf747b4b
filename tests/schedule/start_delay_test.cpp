#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "schedule/StartDelay.h"

namespace start_delay_test {

using namespace orbitrove::schedule;
using std::chrono::seconds;

TEST(DelayStart, OnlyTimerRunsWaitARandomTimeUpToTheMaximum) {
    std::vector<seconds> asked, slept;
    const RandomSeconds random = [&](seconds maximum) {
        asked.push_back(maximum);
        return seconds(137);
    };
    const Sleep sleep = [&](seconds delay) { slept.push_back(delay); };

    EXPECT_EQ(DelayStart(false, kMaximumStartDelay, random, sleep), seconds(0));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(slept.empty());

    EXPECT_EQ(DelayStart(true, kMaximumStartDelay, random, sleep), seconds(137));
    EXPECT_EQ(asked, std::vector<seconds>{seconds(300)});
    EXPECT_EQ(slept, std::vector<seconds>{seconds(137)});
}

TEST(DelayStart, SystemRandomStaysWithinTheMaximumAndVaries) {
    const RandomSeconds random = SystemRandom();
    std::vector<bool> seen(11, false);
    for (int i = 0; i < 2000; ++i) {
        const seconds drawn = random(seconds(10));
        ASSERT_GE(drawn, seconds(0));
        ASSERT_LE(drawn, seconds(10));
        seen[std::size_t(drawn.count())] = true;
    }
    for (std::size_t s = 0; s <= 10; ++s)
        EXPECT_TRUE(seen[s]) << s << " s never drawn in 2000 draws";
}

}  // namespace start_delay_test
