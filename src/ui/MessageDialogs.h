#pragma once
// Dialogs shown with QMessageBox, with the caption and icon of each kind.
#include <QPointer>
#include <QWidget>

#include "ports/Dialogs.h"

namespace orbitrove::ui {

class MessageDialogs : public ports::Dialogs {
public:
    // Boxes are centred over the parent once it exists.
    void setParentWidget(QWidget* parent) { parent_ = parent; }
    ports::DialogResult show(ports::DialogKind kind, const std::string& text, ports::DialogButtons buttons) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace orbitrove::ui
