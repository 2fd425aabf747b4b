#pragma once
// The window's outline and drag area, shared by the window and its tests.
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRegion>
#include <QSize>

class QWidget;

namespace orbitrove::ui {

// The pixels of the picture that are not pure white, with the picture at the top-left corner;
// with no picture, the whole rectangle of the given size.
QRegion OutlineRegion(const QImage& picture, const QSize& size);

// True where a left press moves the window: a point inside it that no child control covers.
bool IsDragPoint(const QWidget& window, const QPoint& point);

// Moves a frameless window while the left button, pressed on a drag point, is held: through the
// system's own move where the platform offers it, else by following the pointer.
class WindowDrag : public QObject {
public:
    explicit WindowDrag(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    bool following_ = false;
    QPoint pressGlobal_;
    QPoint startPos_;
};

}  // namespace orbitrove::ui
