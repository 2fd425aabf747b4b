#pragma once
// ProgressBar1's rules: how much of the bar a transfer's maximum and position fill.
#include <cstdint>

namespace orbitrove::applet {

class ProgressFraction {
public:
    // fullAtEndWhenUnknown: a transfer of unknown length (a maximum of 0) still ends on a full bar.
    void setMaximum(std::int32_t maximum, bool fullAtEndWhenUnknown = false);
    void setPosition(std::int32_t position);
    // The end of a transfer: the position at the maximum, full until the next position or maximum.
    void end();

    std::int32_t maximum() const { return maximum_; }
    std::int32_t position() const { return position_; }
    // 0 (empty) to 1 (full): a maximum of 0 is empty, a position past the maximum full.
    double shown() const;

private:
    std::int32_t maximum_ = 100;
    std::int32_t position_ = 0;
    bool fullAtEndWhenUnknown_ = false;
    bool full_ = false;
};

}  // namespace orbitrove::applet
