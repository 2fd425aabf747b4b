#pragma once
// A one-line progress bar on a terminal: bytes, rate and time left, redrawn in place.
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace orbitrove::update::cli {

class ProgressBar {
public:
    ProgressBar(std::ostream& out, std::string label) : out_(out), label_(std::move(label)) {}
    ~ProgressBar() { clear(); }

    // Redraws at most ten times a second.
    void update(std::uint64_t now, std::uint64_t total);
    // Removes the bar so the report line takes its place.
    void clear();

private:
    std::ostream& out_;
    std::string label_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastDraw_{};
    std::uint64_t lastNow_ = 0;
    bool drawn_ = false;
};

}  // namespace orbitrove::update::cli
