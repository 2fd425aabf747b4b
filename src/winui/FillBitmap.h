#pragma once
// The background's tiles: the built-in star chart, or a bitmap file read as the user's picture.
#include <string>

#include "winui/Gdi.h"

namespace orbitrove::winui {

// The window is a square of this side, in pixels at 96 dpi; the chart fills it.
inline constexpr int kWindowSide = 500;

// A 500 x 500 chart of the sky, 24 bits per pixel: figures inside a circle, on black. The same
// picture every time.
Bitmap StarChartBitmap();

// The bitmap file, as a device-independent bitmap. Throws std::runtime_error "Cannot open file
// <name>" when it cannot be read, "Bitmap image is not valid" when it is no whole bitmap.
Bitmap ReadFillBitmap(const std::string& fileName);

}  // namespace orbitrove::winui
