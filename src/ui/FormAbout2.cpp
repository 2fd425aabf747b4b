#include "ui/FormAbout2.h"

namespace orbitrove::ui {

TFormAbout2::TFormAbout2(QWidget* parent) : QDialog(parent) {
    setObjectName("FormAbout2");
    setWindowTitle("Further Info");
    FormCreate();
}

void TFormAbout2::FormCreate() {}

void TFormAbout2::Button1Click() { hide(); }

}  // namespace orbitrove::ui
