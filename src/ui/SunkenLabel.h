#pragma once
// Text with a sunken three-dimensional look: a highlight copy one pixel below and to the right,
// the text itself in the label's foreground colour on top. The label's frame is drawn as usual.
#include <QLabel>
#include <QPainter>

namespace orbitrove::ui {

class SunkenLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawFrame(&painter);
        const QRect area = contentsRect();
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(area.translated(1, 1), alignment(), text());
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(area, alignment(), text());
    }
};

}  // namespace orbitrove::ui
