#pragma once
// LMDLabel1: the window's title, red Arial 21 px (regular weight) on black with a shadow, inside a
// bump-style edge.
#include <QLabel>

namespace orbitrove::ui {

class TitleLabel : public QLabel {
    Q_OBJECT
public:
    explicit TitleLabel(const QString& text, QWidget* parent = nullptr);

    static QColor textColour() { return {255, 0, 0}; }
    static QColor shadowColour() { return {128, 128, 128}; }
    static constexpr int kShadowDepth = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The title covers the window's drag area: a press here stays here.
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace orbitrove::ui
