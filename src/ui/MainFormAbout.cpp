// The about box and the further-info window, opened from the popup menu.
#include "ui/FormAbout2.h"
#include "ui/MainForm.h"

namespace orbitrove::ui {

void TMainForm::Aboutthisapplet1Click() {}

void TMainForm::LMDAboutDlg1CustomClick() {
    if (FormAbout2)
        FormAbout2->exec();
}

}  // namespace orbitrove::ui
