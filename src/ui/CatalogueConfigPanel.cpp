#include "ui/CatalogueConfigPanel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "ui/HoverLabel.h"
#include "ui/RadioGroup.h"

namespace orbitrove::ui {

namespace {

constexpr const char* kCometPrompt = "Please type comet URL here and press CHANGE";
constexpr const char* kSatellitePrompt = "Please type satellite URL here and press CHANGE";
constexpr const char* kCometKeyMissing = "comet registry error ... contact the author";
constexpr const char* kSatelliteKeyMissing = "satellite registry error ... contact the author";

// A change of a check box made by a handler runs the box's own handler in place, so that an
// error in it ends the handler that made the change.
template <class Handler>
void SetCheckedInPlace(QCheckBox* box, bool checked, Handler&& handler) {
    if (box->isChecked() == checked)
        return;
    {
        const QSignalBlocker quiet(box);
        box->setChecked(checked);
    }
    handler();
}

}  // namespace

CatalogueConfigPanel::CatalogueConfigPanel(QWidget* parent, PanelContext context,
                                           host::CatalogueRegistration& registration)
    : ConfigPanelFrame(parent), context_(context), registration_(registration) {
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

    HandlerRunner& runner = context_.runner;
    ConnectGuarded(ChangeCometURLBtn, &HoverLabel::clicked, runner, [this] { ChangeCometURLBtnClick(); });
    ConnectGuarded(ChangeSatelliteURLBTn, &HoverLabel::clicked, runner, [this] { ChangeSatelliteURLBTnClick(); });
    ConnectGuarded(ChangeAsteroidBtn, &HoverLabel::clicked, runner, [this] { ChangeAsteroidBtnClick(); });
    ConnectGuarded(CancelURLConfigBtn, &HoverLabel::clicked, runner, [this] { CancelURLConfigBtnClick(); });
    ConnectGuarded(AsteroidRadioGroup, &RadioGroup::selectionChanged, runner, [this] { AsteroidRadioGroupClick(); });
    ConnectGuarded(CometFloppyCheck, &QCheckBox::toggled, runner, [this] { CometFloppyCheckClick(); });
    ConnectGuarded(SatelliteFloppyCheck, &QCheckBox::toggled, runner, [this] { SatelliteFloppyCheckClick(); });
    ConnectGuarded(AsteroidFloppyCheck, &QCheckBox::toggled, runner, [this] { AsteroidFloppyCheckClick(); });
}

void CatalogueConfigPanel::fillUrls() {
    fillUrlEdit(catalog::Kind::Comet, CometURLEdit, kCometPrompt, kCometKeyMissing);
    fillUrlEdit(catalog::Kind::Satellite, SatelliteURLEdit, kSatellitePrompt, kSatelliteKeyMissing);
}

// The URL into its edit, the prompt when there is none, or the message when the key is missing.
void CatalogueConfigPanel::fillUrlEdit(catalog::Kind catalogKind, QLineEdit* edit, const char* prompt,
                                       const char* keyMissing) {
    const settings::StoredUrl stored = settings::ReadStoredCatalogUrl(context_.locations, catalogKind);
    if (!stored.keyExists) {
        context_.dialogs.show(ports::DialogKind::Plain, keyMissing);
        return;
    }
    edit->setText(stored.url ? QString::fromStdString(*stored.url) : QString::fromLatin1(prompt));
}

void CatalogueConfigPanel::CancelURLConfigBtnClick() { hide(); }

void CatalogueConfigPanel::ChangeCometURLBtnClick() {
    settings::StoreCatalogUrl(context_.locations, catalog::Kind::Comet, CometURLEdit->text().toStdString());
    hide();
}

void CatalogueConfigPanel::ChangeSatelliteURLBTnClick() {
    settings::StoreCatalogUrl(context_.locations, catalog::Kind::Satellite, SatelliteURLEdit->text().toStdString());
    hide();
}

void CatalogueConfigPanel::ChangeAsteroidBtnClick() {
    const std::string type = host::AsteroidTypeForIndex(AsteroidRadioGroup->itemIndex());
    registration_.asteroidTypeChosen(type, context_.downloadPath);
    settings::StoreAsteroidType(context_.locations, type);
    hide();
}

void CatalogueConfigPanel::AsteroidRadioGroupClick() {
    if (AsteroidRadioGroup->itemIndex() != 0) {
        AsteroidFloppyCheck->hide();  // keeps its tick
        return;
    }
    AsteroidFloppyCheck->show();
    // Only ever ticks the box: an unticked choice leaves it as it is.
    if (settings::ReadAsteroidFloppyChoice(context_.locations))
        SetCheckedInPlace(AsteroidFloppyCheck, true, [this] { AsteroidFloppyCheckClick(); });
}

void CatalogueConfigPanel::CometFloppyCheckClick() {
    settings::StoreFloppyChoice(context_.locations, settings::FloppyChoice::Comet, CometFloppyCheck->isChecked());
}

void CatalogueConfigPanel::SatelliteFloppyCheckClick() {
    settings::StoreFloppyChoice(context_.locations, settings::FloppyChoice::Satellite,
                                SatelliteFloppyCheck->isChecked());
}

void CatalogueConfigPanel::AsteroidFloppyCheckClick() {
    settings::StoreFloppyChoice(context_.locations, settings::FloppyChoice::Asteroid, AsteroidFloppyCheck->isChecked());
}

QCheckBox* CatalogueConfigPanel::floppyCheck(settings::FloppyChoice choice) const {
    switch (choice) {
    case settings::FloppyChoice::Comet: return CometFloppyCheck;
    case settings::FloppyChoice::Satellite: return SatelliteFloppyCheck;
    case settings::FloppyChoice::Asteroid: return AsteroidFloppyCheck;
    }
    return nullptr;
}

void CatalogueConfigPanel::setFloppyChecked(settings::FloppyChoice choice, bool checked) {
    switch (choice) {
    case settings::FloppyChoice::Comet:
        SetCheckedInPlace(CometFloppyCheck, checked, [this] { CometFloppyCheckClick(); });
        break;
    case settings::FloppyChoice::Satellite:
        SetCheckedInPlace(SatelliteFloppyCheck, checked, [this] { SatelliteFloppyCheckClick(); });
        break;
    case settings::FloppyChoice::Asteroid:
        SetCheckedInPlace(AsteroidFloppyCheck, checked, [this] { AsteroidFloppyCheckClick(); });
        break;
    }
}

int CatalogueConfigPanel::selectedIndex() const { return AsteroidRadioGroup->itemIndex(); }

void CatalogueConfigPanel::selectIndex(int index) {
    if (index == AsteroidRadioGroup->itemIndex() || !AsteroidRadioGroup->item(index))
        return;
    {
        // The handler runs in place (below) rather than through the signal's guard, so that its
        // error ends the handler that changed the selection.
        const QSignalBlocker quiet(AsteroidRadioGroup);
        AsteroidRadioGroup->setItemIndex(index);
    }
    AsteroidRadioGroupClick();
}

}  // namespace orbitrove::ui
