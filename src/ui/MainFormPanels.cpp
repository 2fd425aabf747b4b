// The window's side of the two configuration panels: building them, the commands that open
// them, and the floppy boxes that start-up restores.
#include "ui/CatalogueConfigPanel.h"
#include "ui/DownloadPathPanel.h"
#include "ui/MainForm.h"
#include "ui/StatusMemo.h"

namespace orbitrove::ui {

void TMainForm::buildPanels() {
    const PanelContext context{locations_, dialogs_, *this, DownloadPath, SkymapVersion};
    URLConfigPanel = new CatalogueConfigPanel(this, context, *registration_);
    CometFloppyCheck = URLConfigPanel->floppyCheck(settings::FloppyChoice::Comet);
    SatelliteFloppyCheck = URLConfigPanel->floppyCheck(settings::FloppyChoice::Satellite);
    AsteroidFloppyCheck = URLConfigPanel->floppyCheck(settings::FloppyChoice::Asteroid);

    FileConfigPanel = new DownloadPathPanel(this, context, *registration_, [this](const std::string& directory) {
        OutputMemo->setText("Current Download Directory is " + directory);
        CheckDownloadPath(DownloadPath);
    });
    // Above the main controls, below the catalogue panel where the two overlap.
    FileConfigPanel->stackUnder(URLConfigPanel);
}

void TMainForm::URLConfig2Click() {
    URLConfigPanel->show();
    CheckSkymapAstCat();
    URLConfigPanel->fillUrls();
}

void TMainForm::LocalConfig2Click() {
    CheckDownloadPath(DownloadPath);
    FileConfigPanel->showDirectory(DownloadPath);
}

void TMainForm::setFloppyChecked(settings::FloppyChoice choice, bool checked) {
    URLConfigPanel->setFloppyChecked(choice, checked);
}

}  // namespace orbitrove::ui
