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
        {"comet.cat", 215432, 1043, "comets", At("2026-12-16T06:00:00Z"), At("2026-12-16T08:00:00Z"), "", std::nullopt},
        {"satellite.tle", 1402, 8812, "element sets", At("2026-12-15T20:10:05Z"), At("2026-12-16T10:00:00Z"),
         "held back until 2026-12-17T06:00:00Z (HTTP 429)", std::nullopt},
        {"MPCORB.DAT", std::nullopt, std::nullopt, "orbits", std::nullopt, std::nullopt, "zone résumé: HTTP 404", std::nullopt},
    };
    EXPECT_EQ(FormatStatusTable(rows, now),
              "file                size  objects             last success          next due              last error\n"
              "comet.cat      210.4 KiB  1 043 comets        2026-12-16T06:00:00Z  now                   -\n"
              "satellite.tle    1.4 KiB  8 812 element sets  2026-12-15T20:10:05Z  2026-12-16T10:00:00Z  "
              "held back until 2026-12-17T06:00:00Z (HTTP 429)\n"
              "MPCORB.DAT       missing  -                   never                 now                   "
              "zone résumé: HTTP 404\n");
}

// A store or a server may hold anything: the table shows it escaped, and the columns still line up.
TEST(StatusTable, EscapesWhatATerminalWouldObey) {
    const TimePoint now = At("2026-12-16T08:00:00Z");
    std::vector<StatusRow> rows{
        {"comet\x1b[2J.cat", 10, 3, "com\x9b" "ets", std::nullopt, std::nullopt, "HTTP 500: \x1b]0;owned\x07\r\n\xff", std::nullopt},
    };
    EXPECT_EQ(FormatStatusTable(rows, now),
              "file              size  objects       last success  next due  last error\n"
              "comet\\x1B[2J.cat  10 B  3 com\\x9Bets  never         now       HTTP 500: \\x1B]0;owned\\x07\\x0D\\x0A\\xFF\n");
}

// How long a source has been failing, in the unit a person would use.
TEST(StatusTable, SaysHowLongASourceHasBeenFailing) {
    const TimePoint now = At("2026-12-16T08:00:00Z");
    const struct {
        const char* since;
        const char* note;
    } cases[] = {
        {"2026-12-16T07:59:40Z", "1 minute"},    {"2026-12-16T07:20:00Z", "40 minutes"},
        {"2026-12-16T06:00:01Z", "119 minutes"}, {"2026-12-16T06:00:00Z", "2 hours"},
        {"2026-12-14T08:00:01Z", "47 hours"},    {"2026-12-13T07:00:00Z", "3 days"},
    };
    for (const auto& c : cases) {
        StatusRow row{"comet.cat", std::nullopt, std::nullopt, "", std::nullopt, std::nullopt, "HTTP 404", At(c.since)};
        const std::string table = FormatStatusTable({row}, now);
        EXPECT_NE(table.find("HTTP 404; failing for " + std::string(c.note) + "\n"), std::string::npos) << table;
    }
    // A held-back source has no error of its own to show.
    StatusRow held{"comet.cat", std::nullopt, std::nullopt, "", std::nullopt, std::nullopt, "", At("2026-12-15T08:00:00Z")};
    EXPECT_NE(FormatStatusTable({held}, now).find("  now       failing for 24 hours\n"), std::string::npos)
        << FormatStatusTable({held}, now);
    StatusRow once{"comet.cat", std::nullopt, std::nullopt, "", std::nullopt, std::nullopt, "HTTP 404", std::nullopt};
    EXPECT_EQ(FormatStatusTable({once}, now).find("failing for"), std::string::npos);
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
