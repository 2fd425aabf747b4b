#include "update/cli/ProgressBar.h"

#include <cstdio>

#include "update/cli/ReportText.h"

namespace orbitrove::update::cli {

namespace {
constexpr int kWidth = 30;

std::string Duration(double seconds) {
    const auto total = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}
}  // namespace

void ProgressBar::update(std::uint64_t now, std::uint64_t total) {
    const auto clock = std::chrono::steady_clock::now();
    // libcurl reports often, also when nothing moved; the last step is always shown.
    if (drawn_ && (now == lastNow_ || (clock - lastDraw_ < std::chrono::milliseconds(100) && now != total)))
        return;
    lastDraw_ = clock;
    lastNow_ = now;
    const double elapsed = std::chrono::duration<double>(clock - start_).count();
    const double rate = elapsed > 0 ? static_cast<double>(now) / elapsed : 0;

    std::string line = "\r" + label_ + " [";
    const int filled = total > 0 ? static_cast<int>(kWidth * std::min<double>(1.0, double(now) / double(total))) : 0;
    line += std::string(filled, '#') + std::string(kWidth - filled, ' ') + "] " + HumanSize(now);
    if (total > 0)
        line += " of " + HumanSize(total);
    line += "  " + HumanSize(static_cast<std::uint64_t>(rate)) + "/s";
    if (total > now && rate > 0)
        line += "  " + Duration(static_cast<double>(total - now) / rate) + " left";
    line += "\x1b[K";
    out_ << line << std::flush;
    drawn_ = true;
}

void ProgressBar::clear() {
    if (drawn_)
        out_ << "\r\x1b[K" << std::flush;
    drawn_ = false;
}

}  // namespace orbitrove::update::cli
