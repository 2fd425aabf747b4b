#pragma once
// Paints LMDFormFill1 (applet::BackgroundFill): its bands, or the fill bitmap's tiles.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <cstdint>

#include "applet/BackgroundFill.h"

namespace orbitrove::ui {

struct BackgroundPainter {
    QImage fillBitmap;  // the built-in star chart until "sky.bmp" is loaded

    BackgroundPainter();

    // Paints the part of the background inside clip; the fill always spans area as a whole,
    // so partial repaints match a full one.
    void paint(QPainter& painter, const applet::BackgroundFill& fill, const QRect& area, const QRect& clip) const;
};

// Colours as stored: 0x00BBGGRR.
std::uint32_t ToStoredColour(const QColor& colour);
QColor FromStoredColour(std::uint32_t value);

}  // namespace orbitrove::ui
