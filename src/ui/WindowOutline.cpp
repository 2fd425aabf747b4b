#include "ui/WindowOutline.h"

#include <QWidget>

namespace orbitrove::ui {

QRegion OutlineRegion(const QImage& picture, const QSize& size) {
    if (picture.isNull())
        return QRegion(0, 0, size.width(), size.height());
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    QRegion region;
    // One rectangle per run of non-white pixels in a row.
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        int x = 0;
        while (x < pixels.width()) {
            while (x < pixels.width() && (row[x] & 0xFFFFFF) == 0xFFFFFF)
                ++x;
            const int start = x;
            while (x < pixels.width() && (row[x] & 0xFFFFFF) != 0xFFFFFF)
                ++x;
            if (x > start)
                region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

bool IsDragPoint(const QWidget& window, const QPoint& point) {
    // Children transparent for the mouse (the background image control) do not count.
    return window.rect().contains(point) && window.childAt(point) == nullptr;
}

}  // namespace orbitrove::ui
