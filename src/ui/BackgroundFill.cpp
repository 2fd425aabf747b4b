#include "ui/BackgroundFill.h"

namespace orbitrove::ui {

void BackgroundFill::paint(QPainter& painter, const QRect& area) const {
    painter.fillRect(area, topColour);
}

std::uint32_t ToStoredColour(const QColor& colour) {
    return static_cast<std::uint32_t>(colour.red()) | (static_cast<std::uint32_t>(colour.green()) << 8) |
           (static_cast<std::uint32_t>(colour.blue()) << 16);
}

QColor FromStoredColour(std::uint32_t value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

}  // namespace orbitrove::ui
