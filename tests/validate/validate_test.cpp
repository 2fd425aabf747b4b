#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "validate/Validate.h"

namespace validate_test {

using namespace orbitrove::validate;
using namespace orbitrove::validate::fixtures;

struct Case {
    std::string name;
    Format format;
    std::string content;
    bool ok;
    std::uint64_t records;
    std::uint64_t bad;
    std::string reason;  // a part the reason must contain; empty: the reason must be empty
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

const std::string kAlpha1 = WithChecksum(Spoil(kIss1, 3, "A0001"));
const std::string kAlpha2 = WithChecksum(Spoil(kIss2, 3, "A0001"));

std::vector<Case> Cases() {
    return {
        // TLE
        {"tle_three_line_sets", Format::Tle, Lines({kIssName, kIss1, kIss2, "OBJECT A", kAlpha1, kAlpha2, ""}), true, 2, 0, ""},
        {"tle_two_line_sets_crlf", Format::Tle, kIss1 + "\r\n" + kIss2 + "\r\n", true, 1, 0, ""},
        {"tle_bad_checksum", Format::Tle, Lines({kIssName, kIss1, Spoil(kIss2, 69, "8")}), false, 0, 1,
         "TLE: no element sets found; line 3: line 2 of the set fails its checksum: column 69 says 8, the line sums to 7"},
        {"tle_short_line", Format::Tle, Lines({kIss1.substr(0, 68), kIss2}), false, 0, 1, "line 1: line 1 of the set is 68 characters long"},
        {"tle_numbers_differ", Format::Tle, Lines({kIss1, WithChecksum(Spoil(kIss2, 3, "25545"))}), false, 0, 1,
         "line 2: catalogue number \"25545\" on line 2 differs"},
        {"tle_letter_i_is_no_alpha5", Format::Tle,
         Lines({WithChecksum(Spoil(kIss1, 3, "I0001")), WithChecksum(Spoil(kIss2, 3, "I0001"))}), false, 0, 1,
         "no catalogue number in columns 3-7"},
        {"tle_line1_alone", Format::Tle, Lines({kIssName, kIss1, kIssName, kIss1, kIss2}), false, 1, 1,
         "line 2: line 1 of an element set without its line 2"},
        {"tle_line2_alone", Format::Tle, Lines({kIss2}), false, 0, 1, "line 1: line 2 of an element set without its line 1"},
        {"tle_notice", Format::Tle, "Rate limit exceeded. Try again later.\n", false, 0, 1, "TLE: no element sets found"},
        {"tle_html", Format::Tle, kHtml, false, 0, 0, "TLE: line 1: an HTML or XML page, not a catalogue"},
        {"tle_xml_after_blank_lines", Format::Tle, "\n\n<?xml version=\"1.0\"?><feed/>\n", false, 0, 0, "TLE: line 3: an HTML"},
        {"tle_empty", Format::Tle, "", false, 0, 0, "TLE: the file is empty"},
        {"tle_truncated_last_line", Format::Tle, Lines({kIssName, kIss1, kIss2, kIssName, kIss1}) + kIss2.substr(0, 40),
         false, 1, 1, "line 6: line 2 of the set is 40 characters long, not 69 (the last line has no line break"},
        {"tle_last_line_without_break", Format::Tle, Lines({kIss1}) + kIss2, true, 1, 0, ""},
        {"tle_other_format", Format::Tle, Lines({kMpcorb}), false, 0, 1, "TLE: no element sets found"},
        {"tle_no_line_breaks", Format::Tle, std::string(100000, 'x'), false, 0, 0,
         "TLE: line 1: longer than 65536 characters, not a text catalogue"},
        // Every name line is looked at, not only the first: a page or binary data after a sound
        // set refuses the whole file, however many sound sets stand around it.
        {"tle_space_track_names", Format::Tle,
         Lines({"0 " + kIssName, kIss1, kIss2, "0 " + std::string(24, 'N') + " DEB", kAlpha1, kAlpha2}), true, 2, 0, ""},
        {"tle_longest_name", Format::Tle, Lines({std::string(69, 'N'), kIss1, kIss2}), true, 1, 0, ""},
        {"tle_name_too_long", Format::Tle, Lines({std::string(70, 'N'), kIss1, kIss2, kIssName, kAlpha1, kAlpha2}), false, 2, 1,
         "line 1: a name line of 70 characters, longer than 69"},
        {"tle_html_lines_after_a_set", Format::Tle,
         Lines({kIssName, kIss1, kIss2, "<div class=\"x\">" + std::string(60000, 'x') + "</div>", kAlpha1, kAlpha2}), false, 1,
         0, "TLE: line 4: HTML or XML markup where a satellite name belongs, not a catalogue"},
        {"tle_nul_name_between_sets", Format::Tle, Lines({kIssName, kIss1, kIss2, std::string(2999, '\0'), kAlpha1, kAlpha2}),
         false, 1, 0, "TLE: line 4: binary data (byte 0x00) where a satellite name belongs"},
        {"tle_nul_bytes_only", Format::Tle, std::string(2999, '\0'), false, 0, 0, "TLE: line 1: binary data"},
        {"tle_control_byte_in_later_name", Format::Tle, Lines({kIss1, kIss2, "OBJECT\x1b[2J", kAlpha1, kAlpha2}), false, 1, 0,
         "line 3: binary data (byte 0x1b)"},
        {"tle_angle_bracket_alone_is_a_name", Format::Tle, Lines({"OBJECT <A", kIss1, kIss2}), true, 1, 0, ""},
        {"tle_control_byte_in_element_line", Format::Tle, Lines({kIss1, kIss2, WithChecksum(Spoil(kAlpha1, 20, std::string(1, '\0'))), kAlpha2}),
         false, 1, 1, "line 3: line 1 of the set holds a control byte"},
        {"tle_gzip_left_packed", Format::Tle, std::string("\x1f\x8b\x08\x00junk\n", 9), false, 0, 0, "gzip-compressed"},

        // SkyMap comets
        {"comet_good", Format::SkyMapComets, Lines({kComet, Spoil(kComet, 1, "12P/Pons-Brooks           ")}), true, 2, 0, ""},
        {"comet_hyperbolic", Format::SkyMapComets, Lines({Spoil(kComet, 80, "3.356475")}), true, 1, 0, ""},
        {"comet_eccentricity_out_of_range", Format::SkyMapComets, Lines({Spoil(kComet, 80, "12.00000")}), false, 0, 1,
         "line 1: eccentricity 12.00000 is out of range"},
        {"comet_bad_month", Format::SkyMapComets, Lines({Spoil(kComet, 53, "13")}), false, 0, 1, "perihelion month 13 is out of range"},
        {"comet_bad_day", Format::SkyMapComets, Lines({Spoil(kComet, 56, "2x.7384")}), false, 0, 1, "perihelion day \"2x.7384\" is not a number"},
        {"comet_inclination_not_a_number", Format::SkyMapComets, Lines({Spoil(kComet, 107, "139.1x18")}), false, 0, 1,
         "inclination \"139.1x18\" is not a number"},
        {"comet_elements_missing", Format::SkyMapComets, Lines({kComet.substr(0, 90)}), false, 0, 1, "only 3 of the five orbital elements"},
        {"comet_no_name", Format::SkyMapComets, Lines({Spoil(kComet, 1, std::string(47, ' '))}), false, 0, 1, "no comet name"},
        {"comet_html", Format::SkyMapComets, kHtml, false, 0, 0, "SkyMap comet catalogue: line 1: an HTML"},
        {"comet_empty", Format::SkyMapComets, "", false, 0, 0, "SkyMap comet catalogue: the file is empty"},
        {"comet_truncated_last_line", Format::SkyMapComets, Lines({kComet}) + kComet.substr(0, 70), false, 1, 1, "line 2: "},
        {"comet_other_format", Format::SkyMapComets, Lines({kIssName, kIss1, kIss2}), false, 0, 3, "no comets found"},

        // SkyMap asteroids
        {"asteroid_good", Format::SkyMapAsteroids, Lines({kSkyMapAsteroid, Spoil(kSkyMapAsteroid, 1, "   433 Eros ")}), true, 2, 0, ""},
        {"asteroid_no_name", Format::SkyMapAsteroids, Lines({kSkyMapAsteroid.substr(27)}), false, 0, 1, "no name or designation"},
        {"asteroid_text_among_elements", Format::SkyMapAsteroids, Lines({Spoil(kSkyMapAsteroid, 70, "10.5x862")}), false, 0, 1,
         "line 1: \"10.5x862\" stands where the orbital elements are (only 4 numbers after it, at least 7 needed)"},
        {"asteroid_html", Format::SkyMapAsteroids, kHtml, false, 0, 0, "an HTML or XML page"},
        {"asteroid_empty", Format::SkyMapAsteroids, "", false, 0, 0, "the file is empty"},
        {"asteroid_truncated_last_line", Format::SkyMapAsteroids, Lines({kSkyMapAsteroid}) + kSkyMapAsteroid.substr(0, 50),
         false, 1, 1, "line 2: "},
        {"asteroid_other_format_mpcorb", Format::SkyMapAsteroids, Lines({kMpcorb, kMpcorb}), false, 0, 2, "no orbits found"},
        {"asteroid_other_format_tle", Format::SkyMapAsteroids, Lines({kIssName, kIss1, kIss2}), false, 0, 3, "no orbits found"},

        // MPCORB.DAT
        {"mpcorb_header_and_sections", Format::Mpcorb, kMpcorbHeader + Lines({kMpcorb, "", Spoil(kMpcorb, 1, "K24A00A")}), true, 2, 0, ""},
        {"mpcorb_without_header", Format::Mpcorb, Lines({kMpcorb, kMpcorb}), true, 2, 0, ""},
        {"mpcorb_blank_magnitudes", Format::Mpcorb, Lines({Spoil(kMpcorb, 9, "           ")}), true, 1, 0, ""},
        {"mpcorb_bad_epoch", Format::Mpcorb, kMpcorbHeader + Lines({Spoil(kMpcorb, 21, "K20DV")}), false, 0, 1,
         "MPCORB.DAT: no orbits found; line 8: epoch \"K20DV\" is not a packed date (columns 21-25)"},
        {"mpcorb_eccentricity_one", Format::Mpcorb, kMpcorbHeader + Lines({Spoil(kMpcorb, 71, "1.0000000")}), false, 0, 1,
         "eccentricity 1.0000000 is out of range (columns 71-79)"},
        {"mpcorb_inclination_out_of_range", Format::Mpcorb, kMpcorbHeader + Lines({Spoil(kMpcorb, 60, "190.58862")}), false, 0, 1,
         "inclination 190.58862 is out of range (columns 60-68)"},
        {"mpcorb_axis_not_a_number", Format::Mpcorb, kMpcorbHeader + Lines({Spoil(kMpcorb, 93, "  2.76-6569")}), false, 0, 1,
         "semimajor axis \"2.76-6569\" is not a number"},
        {"mpcorb_short_record", Format::Mpcorb, kMpcorbHeader + Lines({kMpcorb.substr(0, 100)}), false, 0, 1,
         "record is 100 characters long"},
        {"mpcorb_html", Format::Mpcorb, kHtml, false, 0, 0, "MPCORB.DAT: line 1: an HTML"},
        {"mpcorb_empty", Format::Mpcorb, "", false, 0, 0, "MPCORB.DAT: the file is empty"},
        {"mpcorb_truncated_last_line", Format::Mpcorb, kMpcorbHeader + Lines({kMpcorb}) + kMpcorb.substr(0, 60), false, 1, 1,
         "line 9: record is 60 characters long"},
        {"mpcorb_other_format", Format::Mpcorb, kMpcorbHeader + Lines({kAstorb}), false, 0, 1, "MPCORB.DAT: no orbits found"},

        // ASTORB.DAT
        {"astorb_good", Format::Astorb, Lines({kAstorb, Spoil(kAstorb, 1, "      2022 AB1         ")}), true, 2, 0, ""},
        {"astorb_eccentricity_out_of_range", Format::Astorb, Lines({Spoil(kAstorb, 159, "1.20000000")}), false, 0, 1,
         "ASTORB.DAT: no orbits found; line 1: eccentricity 1.20000000 is out of range (columns 159-168)"},
        {"astorb_epoch_not_a_date", Format::Astorb, Lines({Spoil(kAstorb, 107, "20251329")}), false, 0, 1,
         "epoch 20251329 is not a calendar date"},
        {"astorb_node_not_a_number", Format::Astorb, Lines({Spoil(kAstorb, 138, " 80.2S3476")}), false, 0, 1,
         "longitude of the ascending node \"80.2S3476\" is not a number"},
        {"astorb_no_name", Format::Astorb, Lines({Spoil(kAstorb, 8, std::string(18, ' '))}), false, 0, 1, "no name or designation"},
        {"astorb_html", Format::Astorb, kHtml, false, 0, 0, "ASTORB.DAT: line 1: an HTML"},
        {"astorb_empty", Format::Astorb, "", false, 0, 0, "ASTORB.DAT: the file is empty"},
        {"astorb_truncated_last_line", Format::Astorb, Lines({kAstorb}) + kAstorb.substr(0, 150), false, 1, 1,
         "line 2: record is 150 characters long"},
        {"astorb_other_format", Format::Astorb, Lines({kMpcorb}), false, 0, 1, "epoch \" MPO4927\" is not a date yyyymmdd"},
    };
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ValidateCases : public ::testing::TestWithParam<Case> {};

TEST_P(ValidateCases, Outcome) {
    const Case& c = GetParam();
    const Outcome outcome = ValidateBytes(c.format, c.content);
    EXPECT_EQ(outcome.ok, c.ok) << outcome.reason;
    EXPECT_EQ(outcome.records, c.records) << outcome.reason;
    EXPECT_EQ(outcome.badRecords, c.bad) << outcome.reason;
    if (c.reason.empty())
        EXPECT_EQ(outcome.reason, "");
    else
        EXPECT_NE(outcome.reason.find(c.reason), std::string::npos) << outcome.reason;
}

INSTANTIATE_TEST_SUITE_P(Catalogues, ValidateCases, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// A field of tens of KiB is quoted as its first 80 characters and an ellipsis, never whole: the
// reason reaches the terminal, the desktop and the log.
TEST(Validate, AReasonQuotesALongFieldAsAnExcerpt) {
    const std::string junk(60000, 'x');
    struct LongField {
        const char* name;
        Format format;
        std::string content;
        std::string quoted;  // how the reason must quote it
    };
    const std::string excerpt = std::string(80, 'x') + "\xE2\x80\xA6";
    const LongField cases[] = {
        {"comet element", Format::SkyMapComets, Lines({kComet.substr(0, 106) + junk}),
         "inclination \"" + excerpt + "\" is not a number"},
        {"comet magnitude", Format::SkyMapComets, Lines({kComet + junk}), "magnitude slope G \"3.2" + std::string(77, 'x') + "\xE2\x80\xA6\""},
        {"comet element out of range", Format::SkyMapComets, Lines({kComet.substr(0, 106) + std::string(60000, '9')}),
         "inclination " + std::string(80, '9') + "\xE2\x80\xA6 is out of range"},
        {"asteroid name among the elements", Format::SkyMapAsteroids,
         Lines({kSkyMapAsteroid.substr(0, 69) + junk + kSkyMapAsteroid.substr(77)}), "\"" + excerpt + "\" stands where"},
    };
    for (const LongField& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = ValidateBytes(c.format, c.content);
        EXPECT_FALSE(outcome.ok);
        EXPECT_NE(outcome.reason.find(c.quoted), std::string::npos) << outcome.reason.substr(0, 300);
        EXPECT_LT(outcome.reason.size(), 400u);
    }
}

TEST(Validate, UnitsArePeopleCounts) {
    EXPECT_EQ(ValidateBytes(Format::Tle, kIss1 + "\n" + kIss2 + "\n").unit, "element sets");
    EXPECT_EQ(ValidateBytes(Format::SkyMapComets, kComet).unit, "comets");
    EXPECT_EQ(ValidateBytes(Format::Mpcorb, "").unit, "orbits");
}

// One bad record in a thousand passes (and is named), two fail.
TEST(Validate, ToleratesOneBadRecordInAThousand) {
    std::string file = kMpcorbHeader;
    for (int i = 0; i < 999; ++i)
        file += kMpcorb + "\n";
    const std::string bad = Spoil(kMpcorb, 71, "1.5000000") + "\n";
    const Outcome one = ValidateBytes(Format::Mpcorb, file + bad + kMpcorb + "\n");
    EXPECT_TRUE(one.ok);
    EXPECT_EQ(one.records, 1000u);
    EXPECT_EQ(one.badRecords, 1u);
    EXPECT_EQ(one.reason, "MPCORB.DAT: 1 bad records tolerated; first: line 1007: eccentricity 1.5000000 is out of range "
                          "(columns 71-79)");

    const Outcome two = ValidateBytes(Format::Mpcorb, file + bad + bad);
    EXPECT_FALSE(two.ok);
    EXPECT_EQ(two.reason, "MPCORB.DAT: 2 of 1001 records are bad, more than 1 in 1000; first: line 1007: eccentricity "
                          "1.5000000 is out of range (columns 71-79)");
}

// A download arrives in pieces that split lines anywhere: the verdict is the same.
TEST(Validate, PiecesGiveTheSameVerdictAsTheWhole) {
    {
        // A file without line breaks is refused before it is gathered into memory.
        Validator validator(Format::Mpcorb);
        const std::string piece(4096, 'x');
        for (int i = 0; i < 100; ++i)
            validator.feed(piece);
        EXPECT_EQ(validator.finish().reason, "MPCORB.DAT: line 1: longer than 65536 characters, not a text catalogue");
    }
    const std::string file = Lines({kIssName, kIss1, kIss2, kIssName, kIss1, Spoil(kIss2, 69, "0"), kAlpha1}) + kAlpha2;
    const Outcome whole = ValidateBytes(Format::Tle, file);
    Validator validator(Format::Tle);
    for (char c : file)
        validator.feed(std::string_view(&c, 1));
    const Outcome pieces = validator.finish();
    EXPECT_EQ(pieces.ok, whole.ok);
    EXPECT_EQ(pieces.records, 2u);
    EXPECT_EQ(pieces.badRecords, 1u);
    EXPECT_EQ(pieces.reason, whole.reason);
    // Two pieces split anywhere, from one buffer the caller overwrites once each piece is fed (as
    // a transfer reuses its buffer): nothing is read from a piece after its feed.
    std::string buffer(file.size(), ' ');
    for (std::size_t split = 0; split <= file.size(); ++split) {
        Validator twoPieces(Format::Tle);
        for (const std::string_view piece : {std::string_view(file).substr(0, split), std::string_view(file).substr(split)}) {
            std::copy(piece.begin(), piece.end(), buffer.begin());
            twoPieces.feed(std::string_view(buffer).substr(0, piece.size()));
            std::fill(buffer.begin(), buffer.end(), 'x');
        }
        const Outcome outcome = twoPieces.finish();
        EXPECT_EQ(outcome.records, 2u) << "split at " << split << ": " << outcome.reason;
        EXPECT_EQ(outcome.reason, whole.reason) << "split at " << split;
    }
}

// The checksum is read eight bytes at a time: every column and every byte value must count as
// the plain byte-by-byte sum does (the fixtures' WithChecksum). Column 69 stays as published,
// so exactly the changes that keep the sum pass; a control byte anywhere fails the set.
TEST(Validate, TleChecksumCountsEveryColumnAndByte) {
    for (std::size_t col = 8; col <= 68; ++col) {
        for (int value = 1; value < 256; ++value) {
            if (value == '\n')
                continue;  // a line break, not a byte of the line
            const std::string line1 = Spoil(kIss1, col, std::string(1, char(value)));
            const bool control = value < 0x20 || value == 0x7f;
            const bool sound = WithChecksum(line1) == line1 && !control;
            const Outcome outcome = ValidateBytes(Format::Tle, Lines({kIssName, kIss1, kIss2, kIssName, line1, kIss2}));
            ASSERT_EQ(outcome.records, sound ? 2u : 1u) << "column " << col << ", byte " << value << ": " << outcome.reason;
            if (control) {
                EXPECT_NE(outcome.reason.find("holds a control byte"), std::string::npos) << col << " " << value;
            }
        }
    }
}

// A stream read to its end in large pieces, the bytes as they are: a Ctrl-Z in a Windows text
// mode read would end the file early, and the check must see it. A stream that breaks while
// read is a failure, never a short catalogue taken for whole.
TEST(ValidateStream, ReadsToTheEndAndReportsAStreamThatBreaks) {
    std::istringstream whole(std::string(kMpcorbHeader) + kMpcorb + "\r\n" + kMpcorb + "\r\n");
    const Outcome read = ValidateStream(Format::Mpcorb, whole);
    EXPECT_TRUE(read.ok) << read.reason;
    EXPECT_EQ(read.records, 2u);

    std::istringstream stopped("ISS \x1a (ZARYA)\r\n" + kIss1 + "\r\n" + kIss2 + "\r\n");
    const Outcome binary = ValidateStream(Format::Tle, stopped);
    EXPECT_FALSE(binary.ok);
    EXPECT_NE(binary.reason.find("0x1a"), std::string::npos) << binary.reason;

    struct Broken : std::streambuf {
        int_type underflow() override { throw std::runtime_error("device gone"); }
    } broken;
    std::istream in(&broken);
    const Outcome failed = ValidateStream(Format::Astorb, in);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.reason, "ASTORB.DAT: the input could not be read to its end");
}

}  // namespace validate_test
