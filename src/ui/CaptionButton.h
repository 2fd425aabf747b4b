#pragma once
// The close and minimise buttons: a push-button face with a centred 16 x 16 picture.
#include <QToolButton>

namespace orbitrove::ui {

class CaptionButton : public QToolButton {
    Q_OBJECT
public:
    enum class Glyph { Close, Minimise };
    CaptionButton(Glyph glyph, const QString& tooltip, QWidget* parent = nullptr);
};

}  // namespace orbitrove::ui
