#include "ui/TransferProgressBar.h"

#include <QScreen>
#include <algorithm>

namespace orbitrove::ui {

namespace {
constexpr int kSteps = 10000;

qint64 FrameMs(const QWidget* widget) {
    const QScreen* shown = widget->screen();
    const qreal rate = shown && shown->refreshRate() > 1 ? shown->refreshRate() : 60.0;
    return std::max<qint64>(1, static_cast<qint64>(1000.0 / rate));
}
}  // namespace

TransferProgressBar::TransferProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    setRange(0, kSteps);
    heldBack_.setSingleShot(true);
    connect(&heldBack_, &QTimer::timeout, this, [this] { paintHeldBack(); });
    render(true);
}

void TransferProgressBar::setTransferMaximum(std::int32_t maximum, bool fullAtEndWhenUnknown) {
    fraction_.setMaximum(maximum, fullAtEndWhenUnknown);
    render(true);
}

void TransferProgressBar::setTransferPosition(std::int32_t position) {
    fraction_.setPosition(position);
    render(false);
}

void TransferProgressBar::showEnd() {
    fraction_.end();
    render(true);
}

void TransferProgressBar::render(bool now) {
    // The widget's own range stays fixed, so Qt never shows its busy indicator.
    const int value = static_cast<int>(shownFraction() * kSteps);
    if (value == this->value())
        return;
    const qint64 wait = sincePaint_.isValid() ? FrameMs(this) - sincePaint_.elapsed() : 0;
    if (now || wait <= 0) {
        heldBack_.stop();
        setUpdatesEnabled(true);
        setValue(value);  // QProgressBar repaints at once when the change shows
        return;
    }
    // Within the frame: take the value without painting it, and paint it when the frame is over.
    setUpdatesEnabled(false);
    setValue(value);
    if (!heldBack_.isActive())
        heldBack_.start(static_cast<int>(wait));
}

void TransferProgressBar::paintHeldBack() {
    setUpdatesEnabled(true);
    repaint();
}

void TransferProgressBar::paintEvent(QPaintEvent* event) {
    sincePaint_.start();
    QProgressBar::paintEvent(event);
}

}  // namespace orbitrove::ui
