#include "ui/HoverLabel.h"

#include <QEnterEvent>
#include <QMouseEvent>

#include "ui/CommandAccessibility.h"
#include "ui/Fonts.h"

namespace orbitrove::ui {

HoverLabel::HoverLabel(const QString& text, const QColor& hoverColour, QWidget* parent)
    : QLabel(text, parent), hoverColour_(hoverColour) {
    InstallCommandAccessibility();
    setFont(ArialFont(11));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    adjustSize();
    updateColour();
}

void HoverLabel::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    updateColour();
    QLabel::enterEvent(event);
}

void HoverLabel::leaveEvent(QEvent* event) {
    hovered_ = false;
    updateColour();
    QLabel::leaveEvent(event);
}

void HoverLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled())
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void HoverLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        updateColour();
    QLabel::changeEvent(event);
}

void HoverLabel::updateColour() {
    QPalette labelPalette = palette();
    const QColor text = !isEnabled() ? QColor(Qt::gray) : hovered_ ? hoverColour_ : QColor(Qt::black);
    labelPalette.setColor(QPalette::WindowText, text);
    setPalette(labelPalette);
}

}  // namespace orbitrove::ui
