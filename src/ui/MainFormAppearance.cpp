// The window's look: background fill and its bitmap, outline, move, popup menu.
#include <QBuffer>
#include <QContextMenuEvent>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "ui/AppletPopupMenu.h"
#include "ui/MainFormView.h"
#include "ui/WindowOutline.h"

namespace orbitrove::ui {

namespace {

std::uint32_t LittleEndian(const QByteArray& bytes, int at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Qt's reader fills a short uncompressed bitmap with black rather than failing: such a file is
// not a valid bitmap here.
bool PixelsComplete(const QByteArray& bytes) {
    constexpr int kFileHeader = 14;
    if (bytes.size() < kFileHeader + 16 || !bytes.startsWith("BM"))
        return true;  // the reader itself judges what it cannot size
    const std::uint32_t pixelOffset = LittleEndian(bytes, 10, 4);
    const std::uint32_t infoSize = LittleEndian(bytes, kFileHeader, 4);
    std::int64_t width = 0, height = 0, bitCount = 0, compression = 0;
    if (infoSize == 12) {  // the old OS/2 header
        width = LittleEndian(bytes, kFileHeader + 4, 2);
        height = LittleEndian(bytes, kFileHeader + 6, 2);
        bitCount = LittleEndian(bytes, kFileHeader + 10, 2);
    } else if (infoSize >= 40 && bytes.size() >= kFileHeader + 20) {
        width = static_cast<std::int32_t>(LittleEndian(bytes, kFileHeader + 4, 4));
        height = static_cast<std::int32_t>(LittleEndian(bytes, kFileHeader + 8, 4));
        bitCount = LittleEndian(bytes, kFileHeader + 14, 2);
        compression = LittleEndian(bytes, kFileHeader + 16, 4);
    } else {
        return true;
    }
    constexpr int kUncompressed = 0, kBitFields = 3;
    if (compression != kUncompressed && compression != kBitFields)
        return true;
    const std::int64_t stride = ((std::abs(width) * bitCount + 31) / 32) * 4;
    return std::int64_t(bytes.size()) >= std::int64_t(pixelOffset) + stride * std::abs(height);
}

}  // namespace

void TMainForm::buildPopupMenu() { PopupMenu1 = new AppletPopupMenu(this, *presenter_); }

void TMainForm::openPopup(const QPoint& globalPos) {
    if (presenter_->popupAutoPopup())
        PopupMenu1->popup(globalPos);
}

void TMainForm::applyOutline() {
    // The background image control holds no picture: the outline is its whole rectangle, and
    // the window takes its size.
    const QRegion outline = OutlineRegion(QImage(), SkyMapForm->size());
    setFixedSize(outline.boundingRect().size());
    if (outline != QRegion(rect()))
        setMask(outline);
    new WindowDrag(this);
}

void TMainForm::paintEvent(QPaintEvent* event) {
    // The fill covers the whole window, so the window's own colour never shows.
    QPainter painter(this);
    fillPainter_.paint(painter, presenter_->backgroundFill(), rect(), event->rect());
}

// A left press on the uncovered background moves the window until the button is released;
// presses on the title, panels and commands do not. WindowDrag (applyOutline) sees the press
// first and keeps it.
void TMainForm::mousePressEvent(QMouseEvent* event) { QWidget::mousePressEvent(event); }

void TMainForm::contextMenuEvent(QContextMenuEvent* event) {
    // Requests that reach the window: the background, the panels, the commands, the status
    // area. The title and the text fields keep theirs. Off during a download.
    event->accept();
    openPopup(event->globalPos());
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    // The keyboard's way to the same menu, at the middle of the window.
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (!menuKey && !shiftF10) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    openPopup(mapToGlobal(rect().center()));
}

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (centred_ || isMinimized())
        return;
    centred_ = true;
    if (QScreen* shown = screen()) {
        const QRect whole = shown->geometry();
        move(whole.left() + (whole.width() - width()) / 2, whole.top() + (whole.height() - height()) / 2);
    }
}

void TMainForm::View::loadFillBitmap(const std::string& fileName) {
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot open file " + fileName);
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    QImage picture;
    if (!reader.read(&picture) || picture.isNull() || !PixelsComplete(bytes))
        throw std::runtime_error("Bitmap image is not valid");
    // A bitmap's alpha bytes are not a mask: tiles cover the window whatever they hold.
    form_.fillPainter_.fillBitmap = picture.convertToFormat(QImage::Format_RGB32);
}

}  // namespace orbitrove::ui
