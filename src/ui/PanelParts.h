#pragma once
// The pieces both configuration panels are built from: the panel's own frame, section frames,
// headers, the grey-and-yellow fields and the blue text commands.
#include <QFrame>
#include <QRect>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace orbitrove::ui {

class HoverLabel;

// A panel with a lowered outer and a raised inner bevel; it fills its background so that what
// lies under it does not show through.
class ConfigPanelFrame : public QFrame {
    Q_OBJECT
public:
    explicit ConfigPanelFrame(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Centred sunken label on light blue, bold.
QLabel* MakeHeader(QWidget* parent, const char* name, const char* text, const QRect& place);
QFrame* MakeSection(QWidget* parent, const char* name, const QRect& place);
// Grey background, yellow text.
void GreyYellow(QWidget* widget);
// A borderless URL field without a length limit.
QLineEdit* MakeUrlEdit(QWidget* parent, const char* name, const QRect& place);
QCheckBox* MakeFloppyCheck(QWidget* parent, const char* name, const QRect& place);
HoverLabel* MakeCommand(QWidget* parent, const char* name, const char* text);

}  // namespace orbitrove::ui
