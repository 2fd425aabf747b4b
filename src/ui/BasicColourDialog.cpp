#include "ui/BasicColourDialog.h"

namespace orbitrove::ui {

BasicColourDialog::BasicColourDialog(QWidget* parent) : QDialog(parent) {}

bool BasicColourDialog::execute() { return exec() == QDialog::Accepted; }

}  // namespace orbitrove::ui
