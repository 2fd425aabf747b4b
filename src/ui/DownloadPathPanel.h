#pragma once
// FileConfigPanel: the download directory, chosen in a tree of folders, with CHANGE and CANCEL.
#include <functional>

#include "host/CatalogueRegistration.h"
#include "ui/GuardedConnect.h"
#include "ui/PanelParts.h"

class QLabel;

namespace orbitrove::ui {

class DirectoryTree;
class HoverLabel;

class DownloadPathPanel : public ConfigPanelFrame {
    Q_OBJECT
public:
    // CHANGE stores the directory and registers the catalogues in it through registration;
    // pathChanged runs after it has hidden the panel: the window shows the new directory and
    // reads it back.
    DownloadPathPanel(QWidget* parent, PanelContext context, host::CatalogueRegistration& registration,
                      std::function<void(const std::string&)> pathChanged);

    // Shows the panel with the folders read afresh and the directory selected.
    void showDirectory(const std::string& directory);

    // ---- handlers ----
    void CancelFileConfigBtnClick();
    void ChangeLocalConfigBtnClick();

private:
    PanelContext context_;
    host::CatalogueRegistration& registration_;
    std::function<void(const std::string&)> pathChanged_;
    DirectoryTree* PathDir = nullptr;
    QLabel* StaticText2 = nullptr;
    HoverLabel* ChangeLocalConfigBtn = nullptr;
    HoverLabel* CancelFileConfigBtn = nullptr;
};

}  // namespace orbitrove::ui
