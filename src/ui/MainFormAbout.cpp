// The about box and the further-info window, opened from the popup menu.
#include <QPushButton>

#include "ui/AboutBox.h"
#include "ui/FormAbout2.h"
#include "ui/MainForm.h"

namespace orbitrove::ui {

void TMainForm::Aboutthisapplet1Click() {
    AboutBox box(AboutSettings{}, this);
    ConnectGuarded(box.furtherInfoButton(), &QPushButton::clicked, *this, [this] { LMDAboutDlg1CustomClick(); });
    box.execute();
}

void TMainForm::LMDAboutDlg1CustomClick() {
    if (FormAbout2)
        FormAbout2->exec();
}

}  // namespace orbitrove::ui
