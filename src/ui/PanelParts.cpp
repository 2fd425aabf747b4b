#include "ui/PanelParts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <qdrawutil.h>
#include <limits>

#include "ui/HoverLabel.h"

namespace orbitrove::ui {

namespace {

const QColor kHeaderBlue(0, 200, 255);
const QColor kFieldGrey(128, 128, 128);
const QColor kFieldYellow(255, 255, 0);
const QColor kTeal(0, 128, 128);
const QColor kCommandBlue(0, 0, 255);

QFont HeaderFont() {
    QFont font("Arial");
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

}  // namespace

ConfigPanelFrame::ConfigPanelFrame(QWidget* parent) : QFrame(parent) {
    setAutoFillBackground(true);
    setContentsMargins(2, 2, 2, 2);
}

void ConfigPanelFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    qDrawShadePanel(&painter, rect(), palette(), true, 1);
    qDrawShadePanel(&painter, rect().adjusted(1, 1, -1, -1), palette(), false, 1);
}

QLabel* MakeHeader(QWidget* parent, const char* name, const char* text, const QRect& place) {
    auto* label = Named(new QLabel(QString::fromLatin1(text), parent), name);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setFont(HeaderFont());
    label->setAutoFillBackground(true);
    QPalette look = label->palette();
    look.setColor(QPalette::Window, kHeaderBlue);
    look.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(look);
    return label;
}

QFrame* MakeSection(QWidget* parent, const char* name, const QRect& place) {
    auto* frame = Named(new QFrame(parent), name);
    frame->setGeometry(place);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    return frame;
}

void GreyYellow(QWidget* widget) {
    QPalette look = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window})
        look.setColor(role, kFieldGrey);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        look.setColor(role, kFieldYellow);
    widget->setPalette(look);
    widget->setAutoFillBackground(true);
}

QLineEdit* MakeUrlEdit(QWidget* parent, const char* name, const QRect& place) {
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setGeometry(place);
    edit->setFrame(false);
    // A URL is stored as typed, however long.
    edit->setMaxLength(std::numeric_limits<int>::max());
    GreyYellow(edit);
    return edit;
}

QCheckBox* MakeFloppyCheck(QWidget* parent, const char* name, const QRect& place) {
    auto* box = Named(new QCheckBox(QStringLiteral("Floppy Copy"), parent), name);
    box->setGeometry(place);
    QPalette look = box->palette();
    look.setColor(QPalette::WindowText, kTeal);
    box->setPalette(look);
    return box;
}

HoverLabel* MakeCommand(QWidget* parent, const char* name, const char* text) {
    return Named(new HoverLabel(QString::fromLatin1(text), kCommandBlue, parent), name);
}

}  // namespace orbitrove::ui
