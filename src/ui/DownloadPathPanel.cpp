#include "ui/DownloadPathPanel.h"

#include <QLabel>

#include "ui/DirectoryTree.h"
#include "ui/GuardedConnect.h"
#include "ui/HoverLabel.h"

namespace orbitrove::ui {

DownloadPathPanel::DownloadPathPanel(QWidget* parent, applet::AppletPresenter& presenter) : ConfigPanelFrame(parent) {
    setObjectName("FileConfigPanel");
    setAccessibleName("download path configuration");
    setGeometry(113, 88, 281, 393);
    hide();

    PathDir = Named(new DirectoryTree(this), "PathDir");
    PathDir->setGeometry(12, 12, 257, 297);
    PathDir->setAccessibleName("download directory");

    MakeSection(this, "PathSection", {12, 317, 257, 64});
    StaticText2 = MakeHeader(this, "StaticText2", "Select new directory and press CHANGE", {20, 325, 241, 18});
    ChangeLocalConfigBtn = MakeCommand(this, "ChangeLocalConfigBtn", "CHANGE");
    ChangeLocalConfigBtn->move(44, 356);
    ChangeLocalConfigBtn->setAccessibleName("change download directory");
    CancelFileConfigBtn = MakeCommand(this, "CancelFileConfigBtn", "CANCEL");
    CancelFileConfigBtn->move(width() - 44 - CancelFileConfigBtn->width(), 356);
    CancelFileConfigBtn->setAccessibleName("cancel download path");

    ConnectControl(ChangeLocalConfigBtn, &HoverLabel::clicked, presenter, applet::Control::ChangeLocalConfigBtn);
    ConnectControl(CancelFileConfigBtn, &HoverLabel::clicked, presenter, applet::Control::CancelFileConfigBtn);
}

}  // namespace orbitrove::ui
