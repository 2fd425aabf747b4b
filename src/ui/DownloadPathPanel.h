#pragma once
// FileConfigPanel: the download directory, chosen in a tree of folders, with CHANGE and CANCEL.
#include "applet/AppletPresenter.h"
#include "ui/PanelParts.h"

class QLabel;

namespace orbitrove::ui {

class DirectoryTree;
class HoverLabel;

class DownloadPathPanel : public ConfigPanelFrame {
    Q_OBJECT
public:
    // CHANGE and CANCEL report to the presenter, which holds the panel's handlers.
    DownloadPathPanel(QWidget* parent, applet::AppletPresenter& presenter);
    DirectoryTree* folderTree() const { return PathDir; }

private:
    DirectoryTree* PathDir = nullptr;
    QLabel* StaticText2 = nullptr;
    HoverLabel* ChangeLocalConfigBtn = nullptr;
    HoverLabel* CancelFileConfigBtn = nullptr;
};

}  // namespace orbitrove::ui
