#include "ui/CaptionButton.h"

namespace orbitrove::ui {

CaptionButton::CaptionButton(Glyph, const QString& tooltip, QWidget* parent) : QToolButton(parent) {
    setToolTip(tooltip);
    setIconSize(QSize(16, 16));
}

}  // namespace orbitrove::ui
