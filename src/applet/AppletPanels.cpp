// The handlers of the two configuration panels and the commands that open them.
#include "applet/AppletPresenter.h"
#include "host/CatalogueRegistration.h"

namespace orbitrove::applet {

namespace {
constexpr const char* kCometPrompt = "Please type comet URL here and press CHANGE";
constexpr const char* kSatellitePrompt = "Please type satellite URL here and press CHANGE";
constexpr const char* kCometKeyMissing = "comet registry error ... contact the author";
constexpr const char* kSatelliteKeyMissing = "satellite registry error ... contact the author";
}  // namespace

// ---- URLConfigPanel ----

void AppletPresenter::URLConfig2Click() {
    view_.setVisible(Control::URLConfigPanel, true);
    CheckSkymapAstCat();
    fillUrls();
}

void AppletPresenter::fillUrls() {
    fillUrlEdit(catalog::Kind::Comet, Control::CometURLEdit, kCometPrompt, kCometKeyMissing);
    fillUrlEdit(catalog::Kind::Satellite, Control::SatelliteURLEdit, kSatellitePrompt, kSatelliteKeyMissing);
}

// The URL into its edit, the prompt when there is none, or the message when the key is missing.
void AppletPresenter::fillUrlEdit(catalog::Kind kind, Control edit, const char* prompt, const char* keyMissing) {
    const settings::StoredUrl stored = settings::ReadStoredCatalogUrl(locations_, kind);
    if (!stored.keyExists) {
        view_.dialogs().show(ports::DialogKind::Plain, keyMissing);
        return;
    }
    view_.setText(edit, stored.url ? *stored.url : std::string(prompt));
}

void AppletPresenter::CancelURLConfigBtnClick() { view_.setVisible(Control::URLConfigPanel, false); }

void AppletPresenter::ChangeCometURLBtnClick() {
    settings::StoreCatalogUrl(locations_, catalog::Kind::Comet, view_.text(Control::CometURLEdit));
    view_.setVisible(Control::URLConfigPanel, false);
}

void AppletPresenter::ChangeSatelliteURLBTnClick() {
    settings::StoreCatalogUrl(locations_, catalog::Kind::Satellite, view_.text(Control::SatelliteURLEdit));
    view_.setVisible(Control::URLConfigPanel, false);
}

void AppletPresenter::ChangeAsteroidBtnClick() {
    const std::string type = host::AsteroidTypeForIndex(view_.itemIndex(Control::AsteroidRadioGroup));
    registration_->asteroidTypeChosen(type, DownloadPath);
    settings::StoreAsteroidType(locations_, type);
    view_.setVisible(Control::URLConfigPanel, false);
}

void AppletPresenter::AsteroidRadioGroupClick() {
    if (view_.itemIndex(Control::AsteroidRadioGroup) != 0) {
        view_.setVisible(Control::AsteroidFloppyCheck, false);  // keeps its tick
        return;
    }
    view_.setVisible(Control::AsteroidFloppyCheck, true);
    // Only ever ticks the box: an unticked choice leaves it as it is.
    if (settings::ReadAsteroidFloppyChoice(locations_))
        setCheckedInPlace(Control::AsteroidFloppyCheck, true);
}

void AppletPresenter::storeFloppyChoice(settings::FloppyChoice choice, Control box) {
    settings::StoreFloppyChoice(locations_, choice, view_.isChecked(box));
}

void AppletPresenter::CometFloppyCheckClick() {
    storeFloppyChoice(settings::FloppyChoice::Comet, Control::CometFloppyCheck);
}
void AppletPresenter::SatelliteFloppyCheckClick() {
    storeFloppyChoice(settings::FloppyChoice::Satellite, Control::SatelliteFloppyCheck);
}
void AppletPresenter::AsteroidFloppyCheckClick() {
    storeFloppyChoice(settings::FloppyChoice::Asteroid, Control::AsteroidFloppyCheck);
}

void AppletPresenter::setCheckedInPlace(Control box, bool checked) {
    if (view_.isChecked(box) == checked)
        return;
    view_.setChecked(box, checked);
    switch (box) {
    case Control::CometFloppyCheck: CometFloppyCheckClick(); break;
    case Control::SatelliteFloppyCheck: SatelliteFloppyCheckClick(); break;
    case Control::AsteroidFloppyCheck: AsteroidFloppyCheckClick(); break;
    default: break;
    }
}

void AppletPresenter::setFloppyChecked(settings::FloppyChoice choice, bool checked) {
    switch (choice) {
    case settings::FloppyChoice::Comet: setCheckedInPlace(Control::CometFloppyCheck, checked); break;
    case settings::FloppyChoice::Satellite: setCheckedInPlace(Control::SatelliteFloppyCheck, checked); break;
    case settings::FloppyChoice::Asteroid: setCheckedInPlace(Control::AsteroidFloppyCheck, checked); break;
    }
}

int AppletPresenter::selectedIndex() const { return view_.itemIndex(Control::AsteroidRadioGroup); }

void AppletPresenter::selectIndex(int index) {
    if (index == view_.itemIndex(Control::AsteroidRadioGroup))
        return;
    view_.setItemIndex(Control::AsteroidRadioGroup, index);
    if (view_.itemIndex(Control::AsteroidRadioGroup) != index)
        return;  // names no item
    // The handler runs in place rather than through the guard, so that its error ends the
    // handler that changed the selection.
    AsteroidRadioGroupClick();
}

// ---- FileConfigPanel ----

void AppletPresenter::LocalConfig2Click() {
    CheckDownloadPath(DownloadPath);
    view_.setVisible(Control::FileConfigPanel, true);
    view_.refreshFolders();
    view_.selectFolder(DownloadPath);
}

void AppletPresenter::CancelFileConfigBtnClick() { view_.setVisible(Control::FileConfigPanel, false); }

void AppletPresenter::ChangeLocalConfigBtnClick() {
    // Not tested here: an empty or vanished directory is stored as it is.
    const std::string directory = view_.selectedFolder();
    settings::StoreDownloadPath(locations_, directory);
    registration_->downloadDirectoryChanged();
    view_.setVisible(Control::FileConfigPanel, false);
    view_.statusLog().setText("Current Download Directory is " + directory);
    CheckDownloadPath(DownloadPath);
}

}  // namespace orbitrove::applet
