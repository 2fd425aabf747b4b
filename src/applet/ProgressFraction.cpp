/*
 * Turns a transfer's maximum and latest position into the bar's fraction, with a flag for the full
 * end that an unknown length could not reach by division.
 */
#include "applet/ProgressFraction.h"

#include <algorithm>

namespace orbitrove::applet {

void ProgressFraction::setMaximum(std::int32_t maximum, bool fullAtEndWhenUnknown) {
    maximum_ = maximum;
    fullAtEndWhenUnknown_ = fullAtEndWhenUnknown;
    full_ = false;
}

void ProgressFraction::setPosition(std::int32_t position) {
    position_ = position;
    full_ = false;
}

void ProgressFraction::end() {
    position_ = maximum_;
    full_ = maximum_ > 0 || fullAtEndWhenUnknown_;
}

double ProgressFraction::shown() const {
    if (full_)
        return 1.0;
    if (maximum_ <= 0 || position_ <= 0)
        return 0.0;
    // The cast avoids integer division: 50 of 200 gives 0.25, not 0.
    return std::min(1.0, static_cast<double>(position_) / static_cast<double>(maximum_));
}

}  // namespace orbitrove::applet
