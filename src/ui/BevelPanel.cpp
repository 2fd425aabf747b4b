#include "ui/BevelPanel.h"

#include <QPainter>

namespace orbitrove::ui {

void BevelPanel::drawRing(QPainter& painter, const QRect& outer, const QColor& topLeft, const QColor& bottomRight) {
    const QRect r = outer.adjusted(0, 0, -1, -1);
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

BevelPanel::BevelPanel(Edge edge, QWidget* parent) : QFrame(parent), edge_(edge) {
    setFrameStyle(QFrame::NoFrame);
    if (edge != Edge::LoweredFrame) {
        QPalette face = palette();
        face.setColor(QPalette::Window, buttonFace());
        face.setColor(QPalette::Button, buttonFace());
        setPalette(face);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Window);
    } else {
        // The frame groups what lies above it; clicks and the context menu pass through.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void BevelPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect all = rect();
    switch (edge_) {
    case Edge::BorderedRaised:
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(all.adjusted(0, 0, -1, -1));
        drawRing(painter, all.adjusted(1, 1, -1, -1), highlight(), shadow());
        break;
    case Edge::SunkenRaised:
        drawRing(painter, all, shadow(), highlight());
        drawRing(painter, all.adjusted(1, 1, -1, -1), highlight(), shadow());
        break;
    case Edge::LoweredFrame: {
        // Grey rectangle with a white one one pixel lower and to the right: an etched line.
        const QRect r = all.adjusted(0, 0, -2, -2);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(highlight());
        painter.drawRect(r.translated(1, 1));
        painter.setPen(shadow());
        painter.drawRect(r);
        break;
    }
    }
}

}  // namespace orbitrove::ui
