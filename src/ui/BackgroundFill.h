#pragma once
// LMDFormFill1: the window's background, a vertical gradient of 23 bands or a tiled bitmap.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <cstdint>

namespace orbitrove::ui {

struct BackgroundFill {
    static constexpr int kBands = 23;

    QColor topColour{0, 0, 255};       // blue
    QColor bottomColour{128, 0, 128};  // purple
    bool bitmapKind = false;
    QImage fillBitmap;  // the built-in star chart until "sky.bmp" is loaded

    BackgroundFill();

    // Paints the part of the background inside clip; the fill always spans area as a whole,
    // so partial repaints match a full one.
    void paint(QPainter& painter, const QRect& area, const QRect& clip) const;
    void paint(QPainter& painter, const QRect& area) const { paint(painter, area, area); }

    // The band's colour, band 0 at the top.
    QColor bandColour(int band) const;
    // The first row of a band in an area of this height; band 23 gives the height itself.
    static int bandTop(int band, int height);
};

// Colours as stored: 0x00BBGGRR.
std::uint32_t ToStoredColour(const QColor& colour);
QColor FromStoredColour(std::uint32_t value);

}  // namespace orbitrove::ui
