#pragma once
// URLConfigPanel: the catalogue configuration. The comet and satellite URLs with their CHANGE,
// the asteroid catalogue type with its CHANGE, the three floppy-copy boxes, and CANCEL. It reads
// and writes its settings through the presenter.
#include "applet/AppletPresenter.h"
#include "ui/PanelParts.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace orbitrove::ui {

class HoverLabel;
class RadioGroup;

class CatalogueConfigPanel : public ConfigPanelFrame {
    Q_OBJECT
public:
    // Each control reports to the presenter, which holds the panel's handlers.
    CatalogueConfigPanel(QWidget* parent, applet::AppletPresenter& presenter);

private:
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
