// The two configuration panels and their handlers.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include "ui/DirectoryTree.h"
#include "ui/HoverLabel.h"
#include "ui/MainForm.h"
#include "ui/RadioGroup.h"

namespace orbitrove::ui {

void TMainForm::buildUrlConfigPanel() {
    URLConfigPanel = new QFrame(this);
    URLConfigPanel->setObjectName("URLConfigPanel");
    URLConfigPanel->setGeometry(89, 88, 321, 393);
    URLConfigPanel->hide();
    CometURLEdit = new QLineEdit(URLConfigPanel);
    CometURLEdit->setObjectName("CometURLEdit");
    SatelliteURLEdit = new QLineEdit(URLConfigPanel);
    SatelliteURLEdit->setObjectName("SatelliteURLEdit");
    CometFloppyCheck = new QCheckBox("Floppy Copy", URLConfigPanel);
    CometFloppyCheck->setObjectName("CometFloppyCheck");
    SatelliteFloppyCheck = new QCheckBox("Floppy Copy", URLConfigPanel);
    SatelliteFloppyCheck->setObjectName("SatelliteFloppyCheck");
    AsteroidFloppyCheck = new QCheckBox("Floppy Copy", URLConfigPanel);
    AsteroidFloppyCheck->setObjectName("AsteroidFloppyCheck");
    AsteroidRadioGroup = new RadioGroup(" Select Download ", {"standard SkyMap", "MPCORB", "ASTORB"}, URLConfigPanel);
    AsteroidRadioGroup->setObjectName("AsteroidRadioGroup");
    AsteroidRadioGroup->setItemIndex(0);
}

void TMainForm::buildFileConfigPanel() {
    FileConfigPanel = new QFrame(this);
    FileConfigPanel->setObjectName("FileConfigPanel");
    FileConfigPanel->setGeometry(113, 88, 281, 393);
    FileConfigPanel->hide();
    PathDir = new DirectoryTree(FileConfigPanel);
    PathDir->setObjectName("PathDir");
}

void TMainForm::URLConfig2Click() {}
void TMainForm::CancelURLConfigBtnClick() {}
void TMainForm::ChangeCometURLBtnClick() {}
void TMainForm::ChangeSatelliteURLBTnClick() {}
void TMainForm::ChangeAsteroidBtnClick() {}
void TMainForm::AsteroidRadioGroupClick() {}
void TMainForm::LocalConfig2Click() {}
void TMainForm::CancelFileConfigBtnClick() {}
void TMainForm::ChangeLocalConfigBtnClick() {}
void TMainForm::CometFloppyCheckClick() {}
void TMainForm::SatelliteFloppyCheckClick() {}
void TMainForm::AsteroidFloppyCheckClick() {}

void TMainForm::setFloppyChecked(settings::FloppyChoice choice, bool checked) {
    QCheckBox* box = choice == settings::FloppyChoice::Comet       ? CometFloppyCheck
                     : choice == settings::FloppyChoice::Satellite ? SatelliteFloppyCheck
                                                                   : AsteroidFloppyCheck;
    box->setChecked(checked);
}

int TMainForm::selectedIndex() const { return AsteroidRadioGroup->itemIndex(); }
void TMainForm::selectIndex(int index) { AsteroidRadioGroup->setItemIndex(index); }

}  // namespace orbitrove::ui
