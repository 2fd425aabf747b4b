// The final flush of a download runs beside the window's event processing, not in its way.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>

#include "download/WhilePumping.h"

namespace while_pumping_test {

using namespace std::chrono_literals;
using orbitrove::download::RunWhilePumping;

TEST(RunWhilePumping, TheWindowIsPumpedWhileTheWorkWaits) {
    std::promise<void> pumped;
    std::atomic<int> pumps{0};
    orbitrove::ports::CallbackPump pump([&] {
        if (pumps++ == 0)
            pumped.set_value();
    });
    bool sawPump = false;
    // The work ends only once the window has been pumped: without pumping it would give up.
    RunWhilePumping(pump, [&] { sawPump = pumped.get_future().wait_for(30s) == std::future_status::ready; }, 1ms);
    EXPECT_TRUE(sawPump);
}

TEST(RunWhilePumping, WhatTheWorkThrowsReachesTheCaller) {
    orbitrove::ports::NoPump pump;
    EXPECT_THROW(RunWhilePumping(pump, [] { throw std::runtime_error("disk full"); }), std::runtime_error);
}

}  // namespace while_pumping_test
