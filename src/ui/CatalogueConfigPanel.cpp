#include "ui/CatalogueConfigPanel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "ui/GuardedConnect.h"
#include "ui/HoverLabel.h"
#include "ui/RadioGroup.h"

namespace orbitrove::ui {

CatalogueConfigPanel::CatalogueConfigPanel(QWidget* parent, applet::AppletPresenter& presenter)
    : ConfigPanelFrame(parent) {
    setObjectName("URLConfigPanel");
    setAccessibleName("catalogue configuration");
    setGeometry(89, 88, 321, 393);
    hide();

    // Frames first, so that the controls lie above them.
    MakeSection(this, "CometSection", {12, 12, 297, 92});
    MakeSection(this, "SatelliteSection", {12, 112, 297, 92});
    MakeSection(this, "AsteroidSection", {12, 212, 297, 138});

    StaticText3 = MakeHeader(this, "StaticText3", "COMET CATALOGUE URL", {24, 20, 273, 18});
    CometURLEdit = MakeUrlEdit(this, "CometURLEdit", {24, 46, 273, 20});
    CometURLEdit->setAccessibleName("comet catalogue URL");
    ChangeCometURLBtn = MakeCommand(this, "ChangeCometURLBtn", "CHANGE");
    ChangeCometURLBtn->move(48, 78);
    ChangeCometURLBtn->setAccessibleName("change comet URL");
    CometFloppyCheck = MakeFloppyCheck(this, "CometFloppyCheck", {180, 74, 110, 20});
    CometFloppyCheck->setAccessibleName("copy comets to floppy");

    StaticText5 = MakeHeader(this, "StaticText5", "SATELLITE CATALOGUE URL", {24, 120, 273, 18});
    SatelliteURLEdit = MakeUrlEdit(this, "SatelliteURLEdit", {24, 146, 273, 20});
    SatelliteURLEdit->setAccessibleName("satellite catalogue URL");
    ChangeSatelliteURLBTn = MakeCommand(this, "ChangeSatelliteURLBTn", "CHANGE");
    ChangeSatelliteURLBTn->move(48, 178);
    ChangeSatelliteURLBTn->setAccessibleName("change satellite URL");
    SatelliteFloppyCheck = MakeFloppyCheck(this, "SatelliteFloppyCheck", {180, 174, 110, 20});
    SatelliteFloppyCheck->setAccessibleName("copy satellites to floppy");

    StaticText6 = MakeHeader(this, "StaticText6", "ASTEROID CATALOGUE TYPE", {24, 220, 273, 18});
    AsteroidRadioGroup =
        Named(new RadioGroup(" Select Download ", {"standard SkyMap", "MPCORB", "ASTORB"}, this), "AsteroidRadioGroup");
    AsteroidRadioGroup->setGeometry(24, 244, 150, 96);
    AsteroidRadioGroup->setAccessibleName("asteroid catalogue type");
    GreyYellow(AsteroidRadioGroup);
    // Index 0 before the handler is connected: the design state runs no handler.
    AsteroidRadioGroup->setItemIndex(0);
    ChangeAsteroidBtn = MakeCommand(this, "ChangeAsteroidBtn", "CHANGE");
    ChangeAsteroidBtn->move(210, 262);
    ChangeAsteroidBtn->setAccessibleName("change asteroid catalogue type");
    AsteroidFloppyCheck = MakeFloppyCheck(this, "AsteroidFloppyCheck", {190, 300, 110, 20});
    AsteroidFloppyCheck->setToolTip("Asteroid Floppy Copy only works for standard SkyMap");
    AsteroidFloppyCheck->setAccessibleName("copy asteroids to floppy");

    CancelURLConfigBtn = MakeCommand(this, "CancelURLConfigBtn", "CANCEL");
    CancelURLConfigBtn->move((width() - CancelURLConfigBtn->width()) / 2, 362);
    CancelURLConfigBtn->setAccessibleName("cancel catalogue configuration");

    // Keyboard order, the comet edit first.
    QWidget::setTabOrder(CometURLEdit, CometFloppyCheck);
    QWidget::setTabOrder(CometFloppyCheck, SatelliteURLEdit);
    QWidget::setTabOrder(SatelliteURLEdit, SatelliteFloppyCheck);
    QWidget::setTabOrder(SatelliteFloppyCheck, AsteroidRadioGroup->item(0));
    QWidget::setTabOrder(AsteroidRadioGroup->item(0), AsteroidRadioGroup->item(1));
    QWidget::setTabOrder(AsteroidRadioGroup->item(1), AsteroidRadioGroup->item(2));
    QWidget::setTabOrder(AsteroidRadioGroup->item(2), AsteroidFloppyCheck);

    using applet::Control;
    ConnectControl(ChangeCometURLBtn, &HoverLabel::clicked, presenter, Control::ChangeCometURLBtn);
    ConnectControl(ChangeSatelliteURLBTn, &HoverLabel::clicked, presenter, Control::ChangeSatelliteURLBTn);
    ConnectControl(ChangeAsteroidBtn, &HoverLabel::clicked, presenter, Control::ChangeAsteroidBtn);
    ConnectControl(CancelURLConfigBtn, &HoverLabel::clicked, presenter, Control::CancelURLConfigBtn);
    ConnectControl(AsteroidRadioGroup, &RadioGroup::selectionChanged, presenter, Control::AsteroidRadioGroup);
    ConnectControl(CometFloppyCheck, &QCheckBox::toggled, presenter, Control::CometFloppyCheck);
    ConnectControl(SatelliteFloppyCheck, &QCheckBox::toggled, presenter, Control::SatelliteFloppyCheck);
    ConnectControl(AsteroidFloppyCheck, &QCheckBox::toggled, presenter, Control::AsteroidFloppyCheck);
}

}  // namespace orbitrove::ui
