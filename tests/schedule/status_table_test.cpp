#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schedule/StatusTable.h"

namespace {

using namespace orbitrove::schedule;

TimePoint At(const char* utc) { return ParseUtc(utc).value(); }

TEST(StatusTable, AlignsTheColumns) {
    const TimePoint now = At("2026-12-16T08:00:00Z");
    const std::vector<StatusRow> rows{
        {"comet.cat", 215432, 1043, "comets", At("2026-12-16T06:00:00Z"), At("2026-12-16T08:00:00Z"), ""},
        {"satellite.tle", 1402, 8812, "element sets", At("2026-12-15T20:10:05Z"), At("2026-12-16T10:00:00Z"),
         "held back until 2026-12-17T06:00:00Z (HTTP 429)"},
        {"MPCORB.DAT", std::nullopt, std::nullopt, "orbits", std::nullopt, std::nullopt, "zone résumé: HTTP 404"},
    };
    EXPECT_EQ(FormatStatusTable(rows, now),
              "file                size  objects             last success          next due              last error\n"
              "comet.cat      210.4 KiB  1 043 comets        2026-12-16T06:00:00Z  now                   -\n"
              "satellite.tle    1.4 KiB  8 812 element sets  2026-12-15T20:10:05Z  2026-12-16T10:00:00Z  "
              "held back until 2026-12-17T06:00:00Z (HTTP 429)\n"
              "MPCORB.DAT       missing  -                   never                 now                   "
              "zone résumé: HTTP 404\n");
}

TEST(StatusTable, NumbersAPersonReads) {
    EXPECT_EQ(GroupThousands(0), "0");
    EXPECT_EQ(GroupThousands(999), "999");
    EXPECT_EQ(GroupThousands(8812), "8 812");
    EXPECT_EQ(GroupThousands(1400000), "1 400 000");
    EXPECT_EQ(HumanSize(1023), "1023 B");
    EXPECT_EQ(HumanSize(1024), "1.0 KiB");
    EXPECT_EQ(HumanSize(313900000), "299.4 MiB");
    EXPECT_EQ(HumanSize(5ull << 40), "5.0 TiB");
}

}  // namespace
