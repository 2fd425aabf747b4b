// The UTF-8 code shared by the stores' case folding and the registry tool's text conversions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/Utf8.h"

namespace orbitrove::text {
namespace utf8_test {

TEST(Utf8, EncodesAndDecodesBackAtEveryLengthBoundary) {
    struct Case {
        char32_t cp;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {0x00, std::string(1, '\0')}, {0x7F, "\x7F"},         {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},          {0x800, "\xE0\xA0\x80"}, {0xD7FF, "\xED\x9F\xBF"},
        {0xE000, "\xEE\x80\x80"},     {0xFFFF, "\xEF\xBF\xBF"}, {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.cp));
        std::string out = "x";
        AppendUtf8(out, c.cp);
        EXPECT_EQ(out, "x" + c.bytes);
        char32_t cp = 0;
        EXPECT_EQ(DecodeUtf8(out, 1, cp), c.bytes.size());
        EXPECT_EQ(cp, c.cp);
    }
}

TEST(Utf8, RejectsEverySequenceThatIsNotWellFormed) {
    const std::vector<std::string> bad = {
        "\x80",              // continuation byte first
        "\xC0\x80",          // overlong NUL (lead byte never valid)
        "\xC1\xBF",          // overlong
        "\xE0\x9F\xBF",      // overlong three bytes
        "\xF0\x8F\xBF\xBF",  // overlong four bytes
        "\xED\xA0\x80",      // high surrogate
        "\xED\xBF\xBF",      // low surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xF5\x80\x80\x80",  // lead byte past the range
        "\xFF",              //
        "\xE6\x97",          // cut off by the end
        "\xE6\x41\x41",      // ASCII where a continuation byte belongs
        "\xC3\xC3\xA4",      // a lead byte where a continuation byte belongs
    };
    for (const auto& text : bad) {
        char32_t cp = 0;
        EXPECT_EQ(DecodeUtf8(text, 0, cp), 0u) << ::testing::PrintToString(text);
    }
}

}  // namespace utf8_test
}  // namespace orbitrove::text
