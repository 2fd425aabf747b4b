#include "ui/WindowOutline.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace orbitrove::ui {

QRegion OutlineRegion(const QImage& picture, const QSize& size) {
    if (picture.isNull())
        return QRegion(0, 0, size.width(), size.height());
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    QRegion region;
    // One rectangle per run of non-white pixels in a row.
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        int x = 0;
        while (x < pixels.width()) {
            while (x < pixels.width() && (row[x] & 0xFFFFFF) == 0xFFFFFF)
                ++x;
            const int start = x;
            while (x < pixels.width() && (row[x] & 0xFFFFFF) != 0xFFFFFF)
                ++x;
            if (x > start)
                region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

bool IsDragPoint(const QWidget& window, const QPoint& point) {
    // Children transparent for the mouse (the background image control) do not count.
    return window.rect().contains(point) && window.childAt(point) == nullptr;
}

WindowDrag::WindowDrag(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        // Presses that children passed on arrive here too: only the uncovered background counts.
        if (press->button() != Qt::LeftButton || !IsDragPoint(*window_, press->position().toPoint()))
            return false;
        QWindow* handle = window_->windowHandle();
        if (handle && handle->startSystemMove())
            return true;
        following_ = true;
        pressGlobal_ = press->globalPosition().toPoint();
        startPos_ = window_->pos();
        return true;
    }
    case QEvent::MouseMove: {
        if (!following_)
            return false;
        auto* move = static_cast<QMouseEvent*>(event);
        // A release that went elsewhere (the grab was lost) ends the drag too.
        if (!(move->buttons() & Qt::LeftButton)) {
            following_ = false;
            return false;
        }
        window_->move(startPos_ + move->globalPosition().toPoint() - pressGlobal_);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!following_ || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        following_ = false;
        return true;
    default:
        return false;
    }
}

}  // namespace orbitrove::ui
