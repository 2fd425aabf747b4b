#include "ui/BackgroundFill.h"

#include <QBrush>

#include "ui/StarChart.h"

namespace orbitrove::ui {

namespace {
// One channel's value in band `band`: evenly stepped from the top's to the bottom's.
int Step(int from, int to, int band) {
    const int last = BackgroundFill::kBands - 1;
    const int span = (to - from) * band;
    // Round half away from zero, so a step down mirrors a step up.
    return from + (span >= 0 ? (span + last / 2) / last : -((-span + last / 2) / last));
}
}  // namespace

BackgroundFill::BackgroundFill() : fillBitmap(StarChart()) {}

QColor BackgroundFill::bandColour(int band) const {
    return QColor(Step(topColour.red(), bottomColour.red(), band), Step(topColour.green(), bottomColour.green(), band),
                  Step(topColour.blue(), bottomColour.blue(), band));
}

int BackgroundFill::bandTop(int band, int height) {
    // Band edges rounded from exact multiples of height / 23: heights differ by at most one row.
    return (band * height * 2 + kBands) / (kBands * 2);
}

void BackgroundFill::paint(QPainter& painter, const QRect& area, const QRect& clip) const {
    const QRect target = area.intersected(clip);
    if (target.isEmpty())
        return;
    if (bitmapKind) {
        if (fillBitmap.isNull()) {
            painter.fillRect(target, Qt::black);
            return;
        }
        // Tiles anchored at the area's top-left corner, whatever part is repainted.
        QBrush tiles(fillBitmap);
        tiles.setTransform(QTransform::fromTranslate(area.left(), area.top()));
        painter.fillRect(target, tiles);
        return;
    }
    for (int band = 0; band < kBands; ++band) {
        const int top = area.top() + bandTop(band, area.height());
        const int bottom = area.top() + bandTop(band + 1, area.height());
        const QRect rows = QRect(area.left(), top, area.width(), bottom - top).intersected(target);
        if (!rows.isEmpty())
            painter.fillRect(rows, bandColour(band));
    }
}

std::uint32_t ToStoredColour(const QColor& colour) {
    return static_cast<std::uint32_t>(colour.red()) | (static_cast<std::uint32_t>(colour.green()) << 8) |
           (static_cast<std::uint32_t>(colour.blue()) << 16);
}

QColor FromStoredColour(std::uint32_t value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

}  // namespace orbitrove::ui
