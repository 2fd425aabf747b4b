#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schedule/DisplayTime.h"
#include "schedule/StatusTable.h"

namespace status_table_test {

using namespace orbitrove::schedule;

TimePoint At(const char* utc) { return ParseUtc(utc).value(); }

// The columns fit an 80-column console; the errors, as long as a server makes them, go below.
TEST(StatusTable, AlignsTheColumnsWithinEightyColumns) {
    const TimePoint now = At("2026-12-16T08:00:00Z");
    const std::vector<StatusRow> rows{
        {"comet.cat", 215432, 1043, "comets", At("2026-12-16T06:00:00Z"), At("2026-12-16T08:00:00Z"), "", std::nullopt},
        {"satellite.tle", 1402, 18812, "element sets", At("2026-12-15T20:10:05Z"), At("2026-12-16T10:00:00Z"),
         "held back until 2026-12-17T06:00:00Z (HTTP 429)", std::nullopt},
        {"MPCORB.DAT", std::nullopt, std::nullopt, "orbits", At("2025-11-02T10:00:00Z"), std::nullopt,
         "zone résumé: HTTP 404", std::nullopt},
    };
    const std::string table = FormatStatusTable(rows, now, std::nullopt);
    EXPECT_EQ(table,
              "file                size  objects              last success  next due\n"
              "comet.cat      210.4 KiB  1 043 comets         Dec 16 06:00  now\n"
              "satellite.tle    1.4 KiB  18 812 element sets  Dec 15 20:10  Dec 16 10:00\n"
              "MPCORB.DAT       missing  -                    2025-11-02    now\n"
              "Times are UTC.\n"
              "Last errors:\n"
              "  satellite.tle: held back until 2026-12-17T06:00:00Z (HTTP 429)\n"
              "  MPCORB.DAT: zone résumé: HTTP 404\n");
    std::size_t start = 0;
    for (std::size_t end; (end = table.find('\n', start)) != std::string::npos && table.compare(start, 4, "Last"); start = end + 1)
        EXPECT_LT(end - start, 80u) << table.substr(start, end - start);
}

// Local time, as on Windows: each time moved by the offset, the offset named once, the year
// shown when it is not this one (also when only the offset makes it another).
TEST(StatusTable, ShowsLocalTimeWithItsOffset) {
    const TimePoint now = At("2026-12-31T23:30:00Z");
    const std::vector<StatusRow> rows{
        {"comet.cat", 10, std::nullopt, "", At("2026-12-31T22:45:00Z"), At("2027-01-01T01:00:00Z"), "", std::nullopt},
    };
    EXPECT_EQ(FormatStatusTable(rows, now, std::chrono::minutes(60)),
              "file       size  objects  last success  next due\n"
              "comet.cat  10 B  -        2026-12-31    Jan 01 02:00\n"
              "Times are local time (UTC+01:00).\n");
    EXPECT_EQ(DisplayTime(At("2026-12-17T18:19:58Z"), std::chrono::minutes(60)), "2026-12-17 19:19 (UTC+01:00)");
    EXPECT_EQ(DisplayTime(At("2026-12-17T03:00:00Z"), std::chrono::minutes(-330)), "2026-12-16 21:30 (UTC-05:30)");
    EXPECT_EQ(DisplayTime(At("2026-12-17T18:19:58Z"), std::nullopt), "2026-12-17T18:19:58Z");
}

// A store or a server may hold anything: the table shows it escaped, and the columns still line up.
TEST(StatusTable, EscapesWhatATerminalWouldObey) {
    const TimePoint now = At("2026-12-16T08:00:00Z");
    std::vector<StatusRow> rows{
        {"comet\x1b[2J.cat", 10, 3, "com\x9b" "ets", std::nullopt, std::nullopt, "HTTP 500: \x1b]0;owned\x07\r\n\xff", std::nullopt},
    };
    EXPECT_EQ(FormatStatusTable(rows, now, std::nullopt),
              "file              size  objects       last success  next due\n"
              "comet\\x1B[2J.cat  10 B  3 com\\x9Bets  never         now\n"
              "Times are UTC.\n"
              "Last errors:\n"
              "  comet\\x1B[2J.cat: HTTP 500: \\x1B]0;owned\\x07\\x0D\\x0A\\xFF\n");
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
    EXPECT_NE(FormatStatusTable({held}, now).find("  comet.cat: failing for 24 hours\n"), std::string::npos)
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

}  // namespace status_table_test
