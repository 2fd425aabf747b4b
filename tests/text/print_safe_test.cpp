// The one printer of outside text: what would rearrange or break a line is shown as an escape,
// and a quoted field is cut to an excerpt.
#include <gtest/gtest.h>

#include <string>

#include "text/PrintSafe.h"

namespace orbitrove::text {
namespace print_safe_test {

// Each of these, hidden in a server's text, changes how the line around it reads.
TEST(PrintableText, LayoutControlsBecomeEscapesInTextAndJson) {
    struct Case {
        const char* name;
        std::string character;  // UTF-8
        const char* printed;
        const char* json;
    };
    const Case cases[] = {
        {"right-to-left override", "\xE2\x80\xAE", "\\u202E", "\\u202e"},
        {"left-to-right embedding", "\xE2\x80\xAA", "\\u202A", "\\u202a"},
        {"first strong isolate", "\xE2\x81\xA8", "\\u2068", "\\u2068"},
        {"pop directional isolate", "\xE2\x81\xA9", "\\u2069", "\\u2069"},
        {"left-to-right mark", "\xE2\x80\x8E", "\\u200E", "\\u200e"},
        {"right-to-left mark", "\xE2\x80\x8F", "\\u200F", "\\u200f"},
        {"Arabic letter mark", "\xD8\x9C", "\\u061C", "\\u061c"},
        {"line separator", "\xE2\x80\xA8", "\\u2028", "\\u2028"},
        {"paragraph separator", "\xE2\x80\xA9", "\\u2029", "\\u2029"},
        {"next line (C1)", "\xC2\x85", "\\u0085", "\\u0085"},
        {"escape", "\x1B", "\\x1B", "\\u001b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = "HTTP 503" + c.character + "comet.cat: updated";
        EXPECT_EQ(PrintableText(text), std::string("HTTP 503") + c.printed + "comet.cat: updated");
        EXPECT_EQ(JsonString(text), std::string("\"HTTP 503") + c.json + "comet.cat: updated\"");
    }
    // Letters of right-to-left scripts and other marks stay as they are: only the controls go.
    EXPECT_EQ(PrintableText("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE2\x80\x94 \xE2\x80\x8B"),
              "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE2\x80\x94 \xE2\x80\x8B");
    // A backslash before one is doubled, so the escape reads back one way.
    EXPECT_EQ(PrintableText("a\\\xE2\x80\xAE"), "a\\\\\\u202E");
}

TEST(Excerpt, CutsALongFieldToItsFirstCharactersAndAnEllipsis) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t max;
        std::string expected;
    };
    const Case cases[] = {
        {"short", "1.5e", 80, "1.5e"},
        {"exactly the limit", std::string(80, 'x'), 80, std::string(80, 'x')},
        {"64 KiB", std::string(65536, 'x'), 80, std::string(80, 'x') + "\xE2\x80\xA6"},
        {"never inside a character", "ab\xC3\xA9\xC3\xA9", 3, "ab\xC3\xA9\xE2\x80\xA6"},
        {"a stray byte counts as one", "\xFF\xFFxyz", 3, "\xFF\xFFx\xE2\x80\xA6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Excerpt(c.text, c.max), c.expected);
    }
}

}  // namespace print_safe_test
}  // namespace orbitrove::text
