#pragma once
// ColorDialog1: a small modal chooser with the standard grid of basic colours, OK and Cancel,
// and no way to define custom colours.
#include <QColor>
#include <QDialog>
#include <QRect>
#include <array>

class QPushButton;

namespace orbitrove::ui {

class BasicColourGrid;

class BasicColourDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 6;
    // The 48 basic colours of the standard Windows chooser, row by row.
    static const std::array<QColor, kColumns * kRows>& basicColours();

    explicit BasicColourDialog(QWidget* parent = nullptr);
    QColor colour() const { return colour_; }
    // Also preselects the colour in the grid when it is one of the basic colours.
    void setColour(const QColor& colour);
    // Shows the chooser modally; after Cancel colour() is what it was before.
    bool execute();
    // Keeps the chooser in its basic form (the start-up option); it offers nothing else.
    void setBasicOnly(bool basicOnly) { basicOnly_ = basicOnly; }
    bool basicOnly() const { return basicOnly_; }

    // The highlighted grid cell, -1 for none; what OK takes.
    int selectedIndex() const;
    void selectIndex(int index);
    // Where a cell lies in the grid widget (objectName "BasicColours"), for a click.
    QRect cellRect(int index) const;
    QWidget* grid() const;
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    void accept() override;

private:
    QColor colour_;
    bool basicOnly_ = false;
    BasicColourGrid* grid_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace orbitrove::ui
