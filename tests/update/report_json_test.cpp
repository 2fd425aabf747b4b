// The --json object stays one valid line whatever a reason or an address holds.
#include <gtest/gtest.h>

#include "update/cli/ReportText.h"

namespace orbitrove::update::cli {
namespace {

TEST(ReportJson, EscapesWhatWouldBreakTheLine) {
    UpdateReport report;
    report.kind = "comet";
    report.file = "/home/a \"b\"/comet.cat";
    report.source = "https://example.org/c?q=\\x";
    report.reason = "line one\r\nline\ttwo\x01";
    EXPECT_EQ(ReportJson(report),
              R"({"kind":"comet","file":"/home/a \"b\"/comet.cat","outcome":"failed","bytes":0,)"
              R"("source":"https://example.org/c?q=\\x","reason":"line one\r\nline\ttwo\u0001"})");
}

TEST(ReportJson, CarriesTheMoveAndTheRecordCount) {
    UpdateReport report;
    report.kind = "satellite";
    report.file = "satellite.tle";
    report.outcome = CatalogueOutcome::Updated;
    report.bytes = 1234;
    report.source = "https://a";
    report.movedTo = "https://b";
    report.validation = {true, 8812, 0, "element sets", ""};
    EXPECT_EQ(ReportJson(report), R"({"kind":"satellite","file":"satellite.tle","outcome":"updated","bytes":1234,)"
                                  R"("source":"https://a","reason":"","movedTo":"https://b","records":8812,)"
                                  R"("unit":"element sets"})");
    EXPECT_EQ(ReportLine(report),
              "satellite.tle: updated, 1.2 KiB, 8 812 element sets from https://a; the source has moved permanently "
              "to https://b, which later runs ask directly (the setting is left as it is)");
}

}  // namespace
}  // namespace orbitrove::update::cli
