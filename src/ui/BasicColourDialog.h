#pragma once
// ColorDialog1: a small modal chooser with the standard grid of basic colours, OK and Cancel,
// and no way to define custom colours.
#include <QColor>
#include <QDialog>

namespace orbitrove::ui {

class BasicColourDialog : public QDialog {
    Q_OBJECT
public:
    explicit BasicColourDialog(QWidget* parent = nullptr);
    QColor colour() const { return colour_; }
    void setColour(const QColor& colour) { colour_ = colour; }
    // Shows the chooser modally; after Cancel colour() is what it was before.
    bool execute();
    // Keeps the chooser in its basic form (the start-up option); it offers nothing else.
    void setBasicOnly(bool basicOnly) { basicOnly_ = basicOnly; }
    bool basicOnly() const { return basicOnly_; }

private:
    QColor colour_;
    bool basicOnly_ = false;
};

}  // namespace orbitrove::ui
