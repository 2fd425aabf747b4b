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
    setFont(ArialFont(21));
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

    // A bump edge: a raised ring outside a lowered one.
    const QColor light = BevelPanel::highlight();
    const QColor dark = BevelPanel::shadow();
    BevelPanel::drawRing(painter, all, light, dark);
    BevelPanel::drawRing(painter, all.adjusted(1, 1, -1, -1), dark, light);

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
