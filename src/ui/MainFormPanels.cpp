// The window's side of the two configuration panels: building them over the main controls.
#include "ui/CatalogueConfigPanel.h"
#include "ui/DownloadPathPanel.h"
#include "ui/MainForm.h"

namespace orbitrove::ui {

void TMainForm::buildPanels() {
    URLConfigPanel = new CatalogueConfigPanel(this, *presenter_);
    FileConfigPanel = new DownloadPathPanel(this, *presenter_);
    PathDir = FileConfigPanel->folderTree();
    // Above the main controls, below the catalogue panel where the two overlap.
    FileConfigPanel->stackUnder(URLConfigPanel);
}

}  // namespace orbitrove::ui
