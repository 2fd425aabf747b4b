#include <gtest/gtest.h>

#include <string>

#include "schedule/LockTaking.h"

namespace lock_taking_test {

using namespace orbitrove::schedule;

// The note is whatever the file holds, written by any version or damaged: only a process
// number and a time make a named holder.
TEST(DescribeHolder, NamesTheHolderOnlyFromAWholeNote) {
    const struct {
        const char* note;
        const char* described;
    } cases[] = {
        {"1234 2026-12-16T08:00:00Z\n", "another run (process 1234) has held the lock since 2026-12-16T08:00:00Z"},
        {"1234 2026-12-16T08:00:00Z", "another run (process 1234) has held the lock since 2026-12-16T08:00:00Z"},
        {"", "another run"},
        {"1234", "another run"},
        {" 2026-12-16T08:00:00Z\n", "another run"},
        {"12x4 2026-12-16T08:00:00Z\n", "another run"},
        {"-1 2026-12-16T08:00:00Z\n", "another run"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(locking::DescribeHolder(c.note), c.described) << c.note;
}

TEST(HolderNote, ReadsBackAsItsHolder) {
    const TimePoint since = std::chrono::sys_days{std::chrono::year{2026} / 12 / 16} + std::chrono::hours(8);
    EXPECT_EQ(locking::HolderNote(4242, since), "4242 2026-12-16T08:00:00Z\n");
    EXPECT_EQ(locking::DescribeHolder(locking::HolderNote(4242, since)),
              "another run (process 4242) has held the lock since 2026-12-16T08:00:00Z");
}

}  // namespace lock_taking_test
