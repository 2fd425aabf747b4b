#include "ui/BasicColourDialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orbitrove::ui {

// The grid of swatches: a click selects, a double click selects and confirms, the arrow keys
// move the selection.
class BasicColourGrid : public QWidget {
public:
    static constexpr int kCellWidth = 22;
    static constexpr int kCellHeight = 18;
    static constexpr int kGap = 4;

    explicit BasicColourGrid(BasicColourDialog* dialog) : QWidget(dialog), dialog_(dialog) {
        setObjectName("BasicColours");
        setAccessibleName("Basic colours");
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(BasicColourDialog::kColumns * (kCellWidth + kGap) + kGap,
                     BasicColourDialog::kRows * (kCellHeight + kGap) + kGap);
    }

    int selected = -1;

    QRect cellRect(int index) const {
        const int column = index % BasicColourDialog::kColumns;
        const int row = index / BasicColourDialog::kColumns;
        return {kGap + column * (kCellWidth + kGap), kGap + row * (kCellHeight + kGap), kCellWidth, kCellHeight};
    }

    int cellAt(const QPoint& point) const {
        for (int index = 0; index < int(BasicColourDialog::basicColours().size()); ++index)
            if (cellRect(index).adjusted(-kGap / 2, -kGap / 2, kGap / 2, kGap / 2).contains(point))
                return index;
        return -1;
    }

    void select(int index) {
        selected = index;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const auto& colours = BasicColourDialog::basicColours();
        for (int index = 0; index < int(colours.size()); ++index) {
            const QRect cell = cellRect(index);
            if (index == selected) {
                // The chosen cell: a black frame around it, dotted while the grid has the focus.
                painter.setPen(QPen(Qt::black, 1, hasFocus() ? Qt::DotLine : Qt::SolidLine));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(cell.adjusted(-3, -3, 2, 2));
            }
            // A sunken swatch.
            painter.setPen(QColor(128, 128, 128));
            painter.drawLine(cell.topLeft(), cell.topRight());
            painter.drawLine(cell.topLeft(), cell.bottomLeft());
            painter.setPen(Qt::white);
            painter.drawLine(cell.bottomLeft(), cell.bottomRight());
            painter.drawLine(cell.topRight(), cell.bottomRight());
            painter.fillRect(cell.adjusted(1, 1, -1, -1), Qt::black);
            painter.fillRect(cell.adjusted(2, 2, -2, -2), colours[index]);
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        const int index = cellAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index >= 0)
            select(index);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        const int index = cellAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index >= 0) {
            select(index);
            dialog_->accept();
        }
    }

    void keyPressEvent(QKeyEvent* event) override {
        const int columns = BasicColourDialog::kColumns;
        const int count = int(BasicColourDialog::basicColours().size());
        const int current = selected < 0 ? 0 : selected;
        int next = current;
        switch (event->key()) {
        case Qt::Key_Left: next = current % columns == 0 ? current : current - 1; break;
        case Qt::Key_Right: next = current % columns == columns - 1 ? current : current + 1; break;
        case Qt::Key_Up: next = current >= columns ? current - columns : current; break;
        case Qt::Key_Down: next = current + columns < count ? current + columns : current; break;
        default: QWidget::keyPressEvent(event); return;
        }
        select(next);
    }

    void focusInEvent(QFocusEvent* event) override {
        update();
        QWidget::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        update();
        QWidget::focusOutEvent(event);
    }

private:
    BasicColourDialog* dialog_;
};

const std::array<QColor, BasicColourDialog::kColumns * BasicColourDialog::kRows>& BasicColourDialog::basicColours() {
    static const std::array<QColor, kColumns * kRows> colours = {
        QColor(255, 128, 128), QColor(255, 255, 128), QColor(128, 255, 128), QColor(0, 255, 128),
        QColor(128, 255, 255), QColor(0, 128, 255),   QColor(255, 128, 192), QColor(255, 128, 255),

        QColor(255, 0, 0),     QColor(255, 255, 0),   QColor(128, 255, 0),   QColor(0, 255, 64),
        QColor(0, 255, 255),   QColor(0, 128, 192),   QColor(128, 128, 192), QColor(255, 0, 255),

        QColor(128, 64, 64),   QColor(255, 128, 64),  QColor(0, 255, 0),     QColor(0, 128, 128),
        QColor(0, 64, 128),    QColor(128, 128, 255), QColor(128, 0, 64),    QColor(255, 0, 128),

        QColor(128, 0, 0),     QColor(255, 128, 0),   QColor(0, 128, 0),     QColor(0, 128, 64),
        QColor(0, 0, 255),     QColor(0, 0, 160),     QColor(128, 0, 128),   QColor(128, 0, 255),

        QColor(64, 0, 0),      QColor(128, 64, 0),    QColor(0, 64, 0),      QColor(0, 64, 64),
        QColor(0, 0, 128),     QColor(0, 0, 64),      QColor(64, 0, 64),     QColor(64, 0, 128),

        QColor(0, 0, 0),       QColor(128, 128, 0),   QColor(128, 128, 64),  QColor(128, 128, 128),
        QColor(64, 128, 128),  QColor(192, 192, 192), QColor(64, 0, 64),     QColor(255, 255, 255),
    };
    return colours;
}

BasicColourDialog::BasicColourDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Colour");
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    grid_ = new BasicColourGrid(this);
    auto* caption = new QLabel("&Basic colours:", this);
    caption->setBuddy(grid_);

    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("OK");
    ok_->setDefault(true);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("Cancel");
    connect(ok_, &QPushButton::clicked, this, &BasicColourDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &BasicColourDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void BasicColourDialog::setColour(const QColor& colour) {
    colour_ = colour;
    int found = -1;
    const auto& colours = basicColours();
    for (int index = 0; index < int(colours.size()) && found < 0; ++index)
        if (colours[index].rgb() == colour.rgb())
            found = index;
    grid_->select(found);
}

int BasicColourDialog::selectedIndex() const { return grid_->selected; }

void BasicColourDialog::selectIndex(int index) {
    grid_->select(index >= 0 && index < int(basicColours().size()) ? index : -1);
}

QRect BasicColourDialog::cellRect(int index) const { return grid_->cellRect(index); }

QWidget* BasicColourDialog::grid() const { return grid_; }

void BasicColourDialog::accept() {
    // With nothing highlighted (a colour outside the grid), OK keeps the colour given.
    if (grid_->selected >= 0)
        colour_ = basicColours()[grid_->selected];
    QDialog::accept();
}

bool BasicColourDialog::execute() {
    grid_->setFocus();
    return exec() == QDialog::Accepted;
}

}  // namespace orbitrove::ui
