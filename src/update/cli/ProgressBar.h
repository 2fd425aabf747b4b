#pragma once
// A one-line progress bar on a terminal: bytes, rate and time left, redrawn in place.
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace orbitrove::update::cli {

// The terminal the bar is drawn on, as the process entry found it.
struct TerminalTraits {
    std::size_t width = 80;  // columns; the bar's line stays below it, so a redraw never wraps
    bool controls = true;    // understands "ESC[K"; without it the line is blanked with spaces
};

class ProgressBar {
public:
    ProgressBar(std::ostream& out, std::string label, TerminalTraits terminal = {})
        : out_(out), label_(std::move(label)), terminal_(terminal) {}
    ~ProgressBar() { clear(); }

    // Redraws at most ten times a second.
    void update(std::uint64_t now, std::uint64_t total);
    // Removes the bar so the report line takes its place.
    void clear();

    // The line drawn for a transfer at now of total after elapsed seconds, within width - 1
    // columns (a line as wide as the console wraps on Windows).
    static std::string Line(const std::string& label, std::uint64_t now, std::uint64_t total, double elapsed,
                            std::size_t width);

private:
    std::ostream& out_;
    std::string label_;
    TerminalTraits terminal_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastDraw_{};
    std::uint64_t lastNow_ = 0;
    std::size_t drawnWidth_ = 0;
    bool drawn_ = false;
};

}  // namespace orbitrove::update::cli
