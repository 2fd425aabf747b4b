#pragma once
// URLConfigPanel: the catalogue configuration. The comet and satellite URLs with their CHANGE,
// the asteroid catalogue type with its CHANGE, the three floppy-copy boxes, and CANCEL. It reads
// and writes its settings through the settings layer only.
#include "host/CatalogueRegistration.h"
#include "host/SkymapHost.h"
#include "settings/AppSettings.h"
#include "ui/GuardedConnect.h"
#include "ui/PanelParts.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace orbitrove::ui {

class HoverLabel;
class RadioGroup;

class CatalogueConfigPanel : public ConfigPanelFrame, public host::AsteroidTypeSelector {
    Q_OBJECT
public:
    // The asteroid CHANGE registers through registration, the window's.
    CatalogueConfigPanel(QWidget* parent, PanelContext context, host::CatalogueRegistration& registration);

    // Fills the URL fields from the settings; a missing key is reported and leaves its field.
    void fillUrls();

    // ---- handlers ----
    void CancelURLConfigBtnClick();
    void ChangeCometURLBtnClick();
    void ChangeSatelliteURLBTnClick();
    void ChangeAsteroidBtnClick();
    void AsteroidRadioGroupClick();
    void CometFloppyCheckClick();
    void SatelliteFloppyCheckClick();
    void AsteroidFloppyCheckClick();

    // The start-up restore of a floppy box: a change runs the box's own handler in place.
    void setFloppyChecked(settings::FloppyChoice choice, bool checked);
    QCheckBox* floppyCheck(settings::FloppyChoice choice) const;

    // host::AsteroidTypeSelector
    int selectedIndex() const override;
    void selectIndex(int index) override;

private:
    void fillUrlEdit(catalog::Kind catalogKind, QLineEdit* edit, const char* prompt, const char* keyMissing);

    PanelContext context_;
    host::CatalogueRegistration& registration_;
    QLabel* StaticText3 = nullptr;
    QLineEdit* CometURLEdit = nullptr;
    HoverLabel* ChangeCometURLBtn = nullptr;
    QCheckBox* CometFloppyCheck = nullptr;
    QLabel* StaticText5 = nullptr;
    QLineEdit* SatelliteURLEdit = nullptr;
    HoverLabel* ChangeSatelliteURLBTn = nullptr;
    QCheckBox* SatelliteFloppyCheck = nullptr;
    QLabel* StaticText6 = nullptr;
    RadioGroup* AsteroidRadioGroup = nullptr;
    HoverLabel* ChangeAsteroidBtn = nullptr;
    QCheckBox* AsteroidFloppyCheck = nullptr;
    HoverLabel* CancelURLConfigBtn = nullptr;
};

}  // namespace orbitrove::ui
