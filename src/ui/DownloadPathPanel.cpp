#include "ui/DownloadPathPanel.h"

#include <QLabel>

#include "settings/AppSettings.h"
#include "ui/DirectoryTree.h"
#include "ui/HoverLabel.h"

namespace orbitrove::ui {

DownloadPathPanel::DownloadPathPanel(QWidget* parent, PanelContext context, host::CatalogueRegistration& registration,
                                     std::function<void(const std::string&)> pathChanged)
    : ConfigPanelFrame(parent), context_(context), registration_(registration), pathChanged_(std::move(pathChanged)) {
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

    ConnectGuarded(ChangeLocalConfigBtn, &HoverLabel::clicked, context_.runner, [this] { ChangeLocalConfigBtnClick(); });
    ConnectGuarded(CancelFileConfigBtn, &HoverLabel::clicked, context_.runner, [this] { CancelFileConfigBtnClick(); });
}

void DownloadPathPanel::showDirectory(const std::string& directory) {
    show();
    PathDir->refresh();
    PathDir->selectDirectory(QString::fromStdString(directory));
}

void DownloadPathPanel::CancelFileConfigBtnClick() { hide(); }

void DownloadPathPanel::ChangeLocalConfigBtnClick() {
    // Not tested here: an empty or vanished directory is stored as it is.
    const std::string directory = PathDir->selectedDirectory().toStdString();
    settings::StoreDownloadPath(context_.locations, directory);
    registration_.downloadDirectoryChanged();
    hide();
    pathChanged_(directory);
}

}  // namespace orbitrove::ui
