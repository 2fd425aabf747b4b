#pragma once
// LMDFormFill1: the window's background, a vertical gradient of 23 bands or a tiled bitmap. The
// colours and the kind are kept here; a view paints the bands and keeps the bitmap's pixels.
#include "settings/AppSettings.h"

namespace orbitrove::applet {

struct Rgb {
    int red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

// Colours as stored, 0x00BBGGRR, and their channels.
constexpr Rgb ToRgb(settings::Colour colour) {
    return {int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)};
}
constexpr settings::Colour ToColour(Rgb rgb) {
    return settings::Colour(rgb.red) | (settings::Colour(rgb.green) << 8) | (settings::Colour(rgb.blue) << 16);
}

struct BackgroundFill {
    static constexpr int kBands = 23;

    settings::Colour topColour = 0xFF0000;     // blue
    settings::Colour bottomColour = 0x800080;  // purple
    bool bitmapKind = false;

    // The band's colour, band 0 at the top.
    Rgb bandColour(int band) const;
    // The first row of a band in an area of this height; band 23 gives the height itself.
    static int bandTop(int band, int height);
};

}  // namespace orbitrove::applet
