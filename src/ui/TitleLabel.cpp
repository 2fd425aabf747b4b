#include "ui/TitleLabel.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/BevelPanel.h"
#include "ui/Fonts.h"

namespace orbitrove::ui {

namespace {
constexpr int kEdgeWidth = 2;         // the bump: a raised ring, then a lowered one
constexpr int kInnerBorderWidth = 2;  // black, between the edge and the text area
}  // namespace

TitleLabel::TitleLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setFont(ArialFont(21, true));
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A right click here opens nothing: it is neither handled nor passed on to the window.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void TitleLabel::mousePressEvent(QMouseEvent* event) { event->accept(); }

void TitleLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect all = rect();
    painter.fillRect(all, Qt::black);

    const QRect outer = all.adjusted(0, 0, -1, -1);
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    const QColor light = BevelPanel::highlight();
    const QColor dark = BevelPanel::shadow();
    auto ring = [&painter](const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
        painter.setPen(topLeft);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    };
    ring(outer, light, dark);
    ring(inner, dark, light);

    const QRect textArea = all.adjusted(kEdgeWidth + kInnerBorderWidth, kEdgeWidth + kInnerBorderWidth,
                                        -(kEdgeWidth + kInnerBorderWidth), -(kEdgeWidth + kInnerBorderWidth));
    painter.setClipRect(textArea);
    painter.setFont(font());
    painter.setPen(shadowColour());
    painter.drawText(textArea.translated(kShadowDepth, kShadowDepth), Qt::AlignCenter, text());
    painter.setPen(textColour());
    painter.drawText(textArea, Qt::AlignCenter, text());
}

}  // namespace orbitrove::ui
