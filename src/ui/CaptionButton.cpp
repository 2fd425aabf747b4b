#include "ui/CaptionButton.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orbitrove::ui {

namespace {

QImage DrawCross() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(128, 0, 0), 3.0, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    painter.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    return image;
}

QImage DrawDownArrow() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QPainterPath arrow;
    // A shaft above a wide head, pointing down.
    arrow.moveTo(5.5, 1.5);
    arrow.lineTo(10.5, 1.5);
    arrow.lineTo(10.5, 7.5);
    arrow.lineTo(14.5, 7.5);
    arrow.lineTo(8.0, 14.5);
    arrow.lineTo(1.5, 7.5);
    arrow.lineTo(5.5, 7.5);
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::black, 1.0));
    painter.setBrush(QColor(0, 128, 128));
    painter.drawPath(arrow);
    return image;
}

}  // namespace

CaptionButton::CaptionButton(Glyph glyph, const QString& tooltip, QWidget* parent)
    : QToolButton(parent), glyph_(glyph) {
    setToolTip(tooltip);
    setAutoRaise(false);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(16, 16));
    // Disabled (during a download) the style greys the same picture.
    setIcon(QIcon(QPixmap::fromImage(picture(glyph))));
}

QImage CaptionButton::picture(Glyph glyph) {
    return glyph == Glyph::Close ? DrawCross() : DrawDownArrow();
}

}  // namespace orbitrove::ui
