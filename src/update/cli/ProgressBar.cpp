#include "update/cli/ProgressBar.h"

#include <algorithm>
#include <cstdio>

#include "update/cli/ReportText.h"

namespace orbitrove::update::cli {

namespace {
constexpr std::size_t kBarWidth = 30;
constexpr std::size_t kNarrowestBar = 10;

std::string Duration(double seconds) {
    const auto total = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

// Columns as a terminal shows them: UTF-8 continuation bytes take no room.
std::size_t Columns(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The first columns of text, cut between characters.
std::string FirstColumns(const std::string& text, std::size_t columns) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((text[i] & 0xC0) != 0x80 && seen++ == columns)
            return text.substr(0, i);
    return text;
}
}  // namespace

std::string ProgressBar::Line(const std::string& label, std::uint64_t now, std::uint64_t total, double elapsed,
                              std::size_t width) {
    const double rate = elapsed > 0 ? static_cast<double>(now) / elapsed : 0;
    std::string amount = HumanSize(now);
    if (total > 0)
        amount += " of " + HumanSize(total);
    std::string speed = "  " + HumanSize(static_cast<std::uint64_t>(rate)) + "/s";
    std::string left;
    if (total > now && rate > 0)
        left = "  " + Duration(static_cast<double>(total - now) / rate) + " left";

    const std::size_t room = width > 1 ? width - 1 : 0;
    // What gives way on a narrow console, in turn: the bar's length, the time left, the rate,
    // the label's end.
    auto fixed = [&] { return Columns(label) + 4 + Columns(amount) + Columns(speed) + Columns(left); };
    std::size_t bar = kBarWidth;
    if (fixed() + bar > room)
        bar = room > fixed() + kNarrowestBar ? room - fixed() : kNarrowestBar;
    if (fixed() + bar > room)
        left.clear();
    if (fixed() + bar > room)
        speed.clear();
    std::string shownLabel = label;
    if (const std::size_t others = fixed() - Columns(label) + bar; others + Columns(label) > room)
        shownLabel = FirstColumns(label, room > others ? room - others : 0);

    const std::size_t filled =
        total > 0 ? static_cast<std::size_t>(double(bar) * std::min<double>(1.0, double(now) / double(total))) : 0;
    std::string line = shownLabel + " [" + std::string(filled, '#') + std::string(bar - filled, ' ') + "] " + amount +
                       speed + left;
    return Columns(line) > room ? FirstColumns(line, room) : line;
}

void ProgressBar::update(std::uint64_t now, std::uint64_t total) {
    const auto clock = std::chrono::steady_clock::now();
    // The transfer reports often, also when nothing moved; the last step is always shown.
    if (drawn_ && (now == lastNow_ || (clock - lastDraw_ < std::chrono::milliseconds(100) && now != total)))
        return;
    lastDraw_ = clock;
    lastNow_ = now;
    const double elapsed = std::chrono::duration<double>(clock - start_).count();
    std::string line = Line(label_, now, total, elapsed, terminal_.width);
    const std::size_t width = Columns(line);
    if (terminal_.controls)
        line += "\x1b[K";
    else if (width < drawnWidth_)
        line += std::string(drawnWidth_ - width, ' ');
    out_ << '\r' << line << std::flush;
    drawnWidth_ = std::max(drawnWidth_, width);
    drawn_ = true;
}

void ProgressBar::clear() {
    if (drawn_)
        out_ << (terminal_.controls ? "\r\x1b[K" : "\r" + std::string(drawnWidth_, ' ') + "\r") << std::flush;
    drawn_ = false;
    drawnWidth_ = 0;
}

}  // namespace orbitrove::update::cli
