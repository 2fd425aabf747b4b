#pragma once
// The built-in fill bitmap: a 500 x 500 chart of the northern sky, 24 bits per pixel, drawn by
// our own code (constellation figures inside a circle, on black). The same picture every time.
#include <QImage>

namespace orbitrove::ui {

const QImage& StarChart();

}  // namespace orbitrove::ui
