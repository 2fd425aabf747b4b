#include "ui/BackgroundPainter.h"

#include <QBrush>

#include "ui/StarChart.h"

namespace orbitrove::ui {

BackgroundPainter::BackgroundPainter() : fillBitmap(StarChart()) {}

void BackgroundPainter::paint(QPainter& painter, const applet::BackgroundFill& fill, const QRect& area,
                              const QRect& clip) const {
    const QRect target = area.intersected(clip);
    if (target.isEmpty())
        return;
    if (fill.bitmapKind) {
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
    using applet::BackgroundFill;
    for (int band = 0; band < BackgroundFill::kBands; ++band) {
        const int top = area.top() + BackgroundFill::bandTop(band, area.height());
        const int bottom = area.top() + BackgroundFill::bandTop(band + 1, area.height());
        const QRect rows = QRect(area.left(), top, area.width(), bottom - top).intersected(target);
        if (!rows.isEmpty()) {
            const applet::Rgb colour = fill.bandColour(band);
            painter.fillRect(rows, QColor(colour.red, colour.green, colour.blue));
        }
    }
}

std::uint32_t ToStoredColour(const QColor& colour) {
    return applet::ToColour({colour.red(), colour.green(), colour.blue()});
}

QColor FromStoredColour(std::uint32_t value) {
    const applet::Rgb rgb = applet::ToRgb(value);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

}  // namespace orbitrove::ui
