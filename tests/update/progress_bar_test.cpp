#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "update/cli/ProgressBar.h"

namespace progress_bar_test {

using orbitrove::update::cli::ProgressBar;
using orbitrove::update::cli::TerminalTraits;

// A redraw that is as wide as the console wraps and leaves a line behind each time: the line
// stays below the width, giving up the bar's length, then the time left, then the rate.
TEST(ProgressBar, TheLineFitsTheConsole) {
    const std::uint64_t total = 250'000'000, now = 100'000'000;
    const struct {
        std::size_t width;
        bool rate, left;
    } cases[] = {{120, true, true}, {80, true, true}, {60, true, false}, {50, false, false}, {20, false, false}};
    for (const auto& c : cases) {
        const std::string line = ProgressBar::Line("MPCORB.DAT", now, total, 10.0, c.width);
        EXPECT_LT(line.size(), c.width) << line;
        EXPECT_EQ(line.find("/s") != std::string::npos, c.rate) << c.width << ": " << line;
        EXPECT_EQ(line.find("left") != std::string::npos, c.left) << c.width << ": " << line;
    }
    EXPECT_EQ(ProgressBar::Line("MPCORB.DAT", now, total, 10.0, 120),
              "MPCORB.DAT [############                  ] 95.4 MiB of 238.4 MiB  9.5 MiB/s  0:15 left");
}

// Without terminal controls a shorter line is blanked to the longer one's end with spaces, and
// the bar is cleared the same way.
TEST(ProgressBar, WithoutTerminalControlsItBlanksWithSpaces) {
    std::ostringstream out;
    {
        ProgressBar bar(out, "comet.cat", TerminalTraits{80, false});
        bar.update(5, 10);
        bar.update(10, 10);
    }
    const std::string text = out.str();
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\r');
    EXPECT_NE(text.find("\r" + std::string(10, ' ')), std::string::npos);
}

}  // namespace progress_bar_test
