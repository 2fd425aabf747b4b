#pragma once
// A text command: Arial 11 px, hand cursor, black text that takes a hover colour under the mouse,
// greyed when disabled; a click emits clicked(). Assistive tools see a button whose press action
// emits clicked() too (CommandAccessibility.h).
#include <QColor>
#include <QLabel>

namespace orbitrove::ui {

class HoverLabel : public QLabel {
    Q_OBJECT
public:
    HoverLabel(const QString& text, const QColor& hoverColour, QWidget* parent = nullptr);
    QColor hoverColour() const { return hoverColour_; }

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateColour();
    QColor hoverColour_;
    bool hovered_ = false;
};

}  // namespace orbitrove::ui
