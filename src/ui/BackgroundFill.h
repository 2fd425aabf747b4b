#pragma once
// LMDFormFill1: the window's background, a vertical gradient of 23 bands or a tiled bitmap.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

namespace orbitrove::ui {

struct BackgroundFill {
    QColor topColour{0, 0, 255};       // blue
    QColor bottomColour{128, 0, 128};  // purple
    bool bitmapKind = false;
    QImage fillBitmap;  // the built-in star chart until "sky.bmp" is loaded

    void paint(QPainter& painter, const QRect& area) const;
};

// Colours as stored: 0x00BBGGRR.
std::uint32_t ToStoredColour(const QColor& colour);
QColor FromStoredColour(std::uint32_t value);

}  // namespace orbitrove::ui
