#pragma once
// The close and minimise buttons: a push-button face with a centred 16 x 16 picture.
#include <QImage>
#include <QToolButton>

namespace orbitrove::ui {

class CaptionButton : public QToolButton {
    Q_OBJECT
public:
    enum class Glyph { Close, Minimise };
    CaptionButton(Glyph glyph, const QString& tooltip, QWidget* parent = nullptr);
    Glyph glyph() const { return glyph_; }

    // The 16 x 16 pictures: a dark-red cross; a teal arrow pointing down, outlined in black.
    static QImage picture(Glyph glyph);

private:
    Glyph glyph_;
};

}  // namespace orbitrove::ui
