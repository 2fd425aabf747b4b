#pragma once
// ProgressBar1: what it shows follows applet::ProgressFraction (a maximum of 0 an empty bar, not
// Qt's busy indicator; a position past the maximum a full bar, which Qt would ignore). Positions arrive once per block; the bar
// takes each at once (value() is always current) but paints at most once per display frame,
// and a position held back is painted when that frame is over.
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>
#include <cstdint>

#include "applet/ProgressFraction.h"

namespace orbitrove::ui {

class TransferProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TransferProgressBar(QWidget* parent = nullptr);
    // fullAtEndWhenUnknown: a transfer of unknown length (a maximum of 0) still ends on a full bar.
    void setTransferMaximum(std::int32_t maximum, bool fullAtEndWhenUnknown = false);
    void setTransferPosition(std::int32_t position);
    // The end of a transfer: the position at the maximum, full until the next position or maximum.
    void showEnd();
    std::int32_t transferMaximum() const { return fraction_.maximum(); }
    std::int32_t transferPosition() const { return fraction_.position(); }
    // What the bar shows, 0 (empty) to 1 (full).
    double shownFraction() const { return fraction_.shown(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // now: paint at once (the start and the end of a transfer); otherwise within the frame.
    void render(bool now);
    void paintHeldBack();
    applet::ProgressFraction fraction_;
    QElapsedTimer sincePaint_;
    QTimer heldBack_;
};

}  // namespace orbitrove::ui
