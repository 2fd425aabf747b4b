// The --json object stays one valid line whatever a reason or an address holds.
#include <gtest/gtest.h>

#include "update/cli/ReportText.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace orbitrove::update::cli {
namespace report_json_test {

// The report starts with its default values, so the expected object also fixes what an unfilled
// report gives: outcome "failed" and 0 bytes. movedTo, records and unit do not appear, since this
// report sets none of them.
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

// JSON and report line are built from the same report, so a change to one form shows beside the
// other.
TEST(ReportJson, CarriesTheMoveAndTheRecordCount) {
    UpdateReport report;
    report.kind = "satellite";
    report.file = "satellite.tle";
    report.outcome = CatalogueOutcome::Updated;
    report.bytes = 1234;
    report.source = "https://a";
    report.movedTo = "https://b";
    // The second member is the record count and the fourth its unit; they come out as "records"
    // and "unit" in JSON and as "8 812 element sets" in the line.
    report.validation = {true, 8812, 0, "element sets", ""};
    // JSON keeps the plain numbers for programs, 1234 and 8812, where the line rounds and groups
    // them: 1234 / 1024 gives 1.2 KiB. An empty reason is still written as a field.
    EXPECT_EQ(ReportJson(report), R"({"kind":"satellite","file":"satellite.tle","outcome":"updated","bytes":1234,)"
                                  R"("source":"https://a","reason":"","movedTo":"https://b","records":8812,)"
                                  R"("unit":"element sets"})");
    EXPECT_EQ(ReportLine(report),
              "satellite.tle: updated, 1.2 KiB, 8 812 element sets from https://a; the source has moved permanently "
              "to https://b, which later runs ask directly (the setting is left as it is)");
}

// Bytes a server or the store may hold: what a terminal would obey, what a JSON reader refuses.
struct NastyCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    // A std::string rather than a char pointer, because the Nul case has a zero byte in the
    // middle.
    std::string raw;
    std::string text;  // as a report line shows it
    std::string json;  // inside the JSON string's quotes
};

// Some literals are split, as in "\x9b" "31m", because a hex escape takes every hex digit that
// follows it. The two outputs differ on bytes that are not valid UTF-8: the line shows each as
// \xNN, while JSON puts U+FFFD (EF BF BD) for each. So FF C3 ( E2 82 gives two replacements, the
// bracket and two more.
const std::vector<NastyCase> kNasty{
    {"Plain", "HTTP 404", "HTTP 404", "HTTP 404"},
    {"Utf8Kept", "zone r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x80", "zone r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x80",
     "zone r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x80"},
    {"EscapeSequence", "\x1b]0;pwned\x07\x1b[2J", "\\x1B]0;pwned\\x07\\x1B[2J", "\\u001b]0;pwned\\u0007\\u001b[2J"},
    {"LineBreaksStayOnOneLine", "a\r\nb\tc", "a\\x0D\\x0Ab\\x09c", "a\\r\\nb\\tc"},
    {"Delete", "a\x7f", "a\\x7F", "a\\u007f"},
    {"C1AsUtf8", "a\xC2\x9B" "31m", "a\\u009B31m", "a\\u009b31m"},
    {"C1AsRawByte", "a\x9b" "31m", "a\\x9B31m", "a\xEF\xBF\xBD" "31m"},
    {"InvalidUtf8", "\xFF\xC3(\xE2\x82", "\\xFF\\xC3(\\xE2\\x82", "\xEF\xBF\xBD\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD"},
    // A line that reads as another: reordered, or broken where nothing shows a break.
    {"RightToLeftOverride", "HTTP 503 \xE2\x80\xAE" "0.1 ,detadpu", "HTTP 503 \\u202E0.1 ,detadpu", "HTTP 503 \\u202e0.1 ,detadpu"},
    {"IsolatesAndMarks", "\xE2\x81\xA6x\xE2\x81\xA9\xE2\x80\x8F\xD8\x9C", "\\u2066x\\u2069\\u200F\\u061C",
     "\\u2066x\\u2069\\u200f\\u061c"},
    {"LineSeparator", "x\xE2\x80\xA8" "comet.cat: updated, 1.4 MiB", "x\\u2028comet.cat: updated, 1.4 MiB",
     "x\\u2028comet.cat: updated, 1.4 MiB"},
    {"OverlongAndSurrogate", "\xC0\xAF\xED\xA0\x80", "\\xC0\\xAF\\xED\\xA0\\x80",
     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"QuoteAndBackslash", "HKCU\\Software \"x\"", "HKCU\\Software \"x\"", "HKCU\\\\Software \\\"x\\\""},
    {"Nul", std::string("a\0b", 3), "a\\x00b", "a\\u0000b"},
};

class NastyText : public ::testing::TestWithParam<NastyCase> {};

// Puts the raw text into each free-text field a server can influence: first source and reason,
// then movedTo and the record unit as well.
TEST_P(NastyText, ReachesTheTerminalAndJsonEscaped) {
    const NastyCase& c = GetParam();
    UpdateReport report;
    report.kind = "comet";
    report.file = "/d/comet.cat";
    // The prefix makes the source longer than the reason, so the reason cannot already contain the
    // address and the line still shows it in brackets.
    report.source = "https://s/" + c.raw;
    report.reason = c.raw;
    EXPECT_EQ(ReportLine(report), "comet.cat: failed, there was no file before (https://s/" + c.text + "): " + c.text);
    EXPECT_EQ(ReportJson(report), R"({"kind":"comet","file":"/d/comet.cat","outcome":"failed","bytes":0,"source":"https://s/)" +
                                      c.json + R"(","reason":")" + c.json + R"("})");
    // The same report goes on as a success; its reason stays set, so the line must end with it
    // after the sentence on the move.
    report.outcome = CatalogueOutcome::Updated;
    report.movedTo = c.raw;
    report.validation = {true, 2, 0, c.raw, ""};
    EXPECT_EQ(ReportLine(report), "comet.cat: updated, 0 bytes, 2 " + c.text + " from https://s/" + c.text +
                                      "; the source has moved permanently to " + c.text +
                                      ", which later runs ask directly (the setting is left as it is): " + c.text);
}

// The generator turns each case's name into the test's suffix, so a failing case is known by name
// and not by its index.
INSTANTIATE_TEST_SUITE_P(Strings, NastyText, ::testing::ValuesIn(kNasty),
                         [](const auto& info) { return std::string(info.param.name); });

// A failure says what it left: the old file, or that there was none; and its address once.
TEST(ReportLine, SaysWhetherAnOldFileWasKept) {
    // A random suffix keeps test processes that run at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("report-line-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before any report line is made.
    std::ofstream((folder / "comet.cat").string()) << "old\n";
    struct Case {
        const char* file;
        CatalogueOutcome outcome;
        const char* expected;
        // Only the first case gives its own reason; the others take this one.
        const char* reason = "HTTP 404";
    };
    // In the first case the reason already ends with the address, so no bracket repeats it. The
    // second and third differ only in the file name, which shows that the wording depends on
    // whether that file exists.
    const Case cases[] = {
        {"comet.cat", CatalogueOutcome::Failed, "comet.cat: failed, old file kept: HTTP 404 from https://s/c",
         "HTTP 404 from https://s/c"},
        {"comet.cat", CatalogueOutcome::Failed, "comet.cat: failed, old file kept (https://s/c): HTTP 404"},
        {"absent.cat", CatalogueOutcome::Failed, "absent.cat: failed, there was no file before (https://s/c): HTTP 404"},
        {"comet.cat", CatalogueOutcome::HeldBack,
         "comet.cat: HTTP 404 after its last reply; the old file is kept, --force asks now (https://s/c)"},
        {"absent.cat", CatalogueOutcome::HeldBack,
         "absent.cat: HTTP 404 after its last reply; there is no file yet, --force asks now (https://s/c)"},
    };
    for (const Case& c : cases) {
        UpdateReport report;
        // The full path is needed for the look at the disk, though the line prints only the file
        // name.
        report.file = (folder / c.file).generic_string();
        report.source = "https://s/c";
        report.reason = c.reason;
        report.outcome = c.outcome;
        EXPECT_EQ(ReportLine(report), c.expected);
    }
    // Must come after the loop, as the kept-file cases need comet.cat to exist. A failed EXPECT
    // does not leave the test, so the folder is removed then too.
    std::filesystem::remove_all(folder);
}

}  // namespace report_json_test
}  // namespace orbitrove::update::cli
