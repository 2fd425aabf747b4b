#pragma once
// Panels and frames of the main window, with the classic 3-D edges drawn by hand so they look
// the same under every Qt style.
#include <QColor>
#include <QFrame>

class QPainter;

namespace orbitrove::ui {

class BevelPanel : public QFrame {
    Q_OBJECT
public:
    enum class Edge {
        BorderedRaised,  // a single dark line, then a raised bevel (the window's three panels)
        SunkenRaised,    // a lowered outer and a raised inner bevel (the panels under the commands)
        LoweredFrame,    // an etched groove and nothing inside (the two grouping frames)
    };
    BevelPanel(Edge edge, QWidget* parent = nullptr);
    Edge edge() const { return edge_; }

    static QColor buttonFace() { return {212, 208, 200}; }
    static QColor highlight() { return {255, 255, 255}; }
    static QColor shadow() { return {128, 128, 128}; }
    // One ring of a bevel just inside outer: topLeft on the top and left edges, bottomRight on the others.
    static void drawRing(QPainter& painter, const QRect& outer, const QColor& topLeft, const QColor& bottomRight);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Edge edge_;
};

}  // namespace orbitrove::ui
