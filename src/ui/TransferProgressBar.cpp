#include "ui/TransferProgressBar.h"

#include <algorithm>

namespace orbitrove::ui {

namespace {
constexpr int kSteps = 10000;
}

TransferProgressBar::TransferProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    setRange(0, kSteps);
    render();
}

void TransferProgressBar::setTransferMaximum(std::int32_t maximum, bool fullAtEndWhenUnknown) {
    maximum_ = maximum;
    fullAtEndWhenUnknown_ = fullAtEndWhenUnknown;
    full_ = false;
    render();
}

void TransferProgressBar::setTransferPosition(std::int32_t position) {
    position_ = position;
    full_ = false;
    render();
}

void TransferProgressBar::showEnd() {
    position_ = maximum_;
    full_ = maximum_ > 0 || fullAtEndWhenUnknown_;
    render();
}

double TransferProgressBar::shownFraction() const {
    if (full_)
        return 1.0;
    if (maximum_ <= 0 || position_ <= 0)
        return 0.0;
    return std::min(1.0, static_cast<double>(position_) / static_cast<double>(maximum_));
}

void TransferProgressBar::render() {
    // The widget's own range stays fixed, so Qt never shows its busy indicator.
    setValue(static_cast<int>(shownFraction() * kSteps));
}

}  // namespace orbitrove::ui
