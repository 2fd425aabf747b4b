#include "applet/AppletPresenter.h"

#include <thread>

#include "host/CatalogueRegistration.h"
#include "ports/GuardedRun.h"

namespace orbitrove::applet {

AppletPresenter::AppletPresenter(AppletView& view, const settings::StoreLocations& locations,
                                 download::BuiltinSettings builtins)
    : view_(view), locations_(locations) {
    download::CommandControls& controls = *this;
    session_ = std::make_unique<download::DownloadSession>(
        locations_,
        download::SessionPorts{view_.dialogs(), view_.statusLog(), *this, *this, controls,
                               [this] { return commandInputs(); }},
        std::move(builtins));
    registration_ = std::make_unique<host::CatalogueRegistration>(locations_, SkymapVersion, view_.dialogs());
}

AppletPresenter::~AppletPresenter() = default;

void AppletPresenter::start() {
    guarded([this] { FormCreate(); });
}

bool AppletPresenter::guarded(const std::function<void()>& handler) {
    bool ok = false;
    {
        struct Depth {
            int& depth;
            explicit Depth(int& d) : depth(d) { ++depth; }
            ~Depth() { --depth; }
        } depth(handlerDepth_);
        ok = ports::RunGuarded(view_.dialogs(), handler);
    }
    afterHandler();
    return ok;
}

bool AppletPresenter::controlActivated(Control control) {
    void (AppletPresenter::*handler)() = nullptr;
    switch (control) {
    case Control::CometLoad: handler = &AppletPresenter::CometLoad2Click; break;
    case Control::SatelliteLoad: handler = &AppletPresenter::SatelliteLoad2Click; break;
    case Control::AsteroidLoad: handler = &AppletPresenter::AsteroidLoad2Click; break;
    case Control::AbortLoad: handler = &AppletPresenter::AbortLoad2Click; break;
    case Control::URLConfig: handler = &AppletPresenter::URLConfig2Click; break;
    case Control::LocalConfig: handler = &AppletPresenter::LocalConfig2Click; break;
    case Control::CloseApp: handler = &AppletPresenter::CloseAppClick; break;
    case Control::MinApp: handler = &AppletPresenter::MinAppClick; break;
    case Control::ChangeCometURLBtn: handler = &AppletPresenter::ChangeCometURLBtnClick; break;
    case Control::ChangeSatelliteURLBTn: handler = &AppletPresenter::ChangeSatelliteURLBTnClick; break;
    case Control::ChangeAsteroidBtn: handler = &AppletPresenter::ChangeAsteroidBtnClick; break;
    case Control::CancelURLConfigBtn: handler = &AppletPresenter::CancelURLConfigBtnClick; break;
    case Control::AsteroidRadioGroup: handler = &AppletPresenter::AsteroidRadioGroupClick; break;
    case Control::CometFloppyCheck: handler = &AppletPresenter::CometFloppyCheckClick; break;
    case Control::SatelliteFloppyCheck: handler = &AppletPresenter::SatelliteFloppyCheckClick; break;
    case Control::AsteroidFloppyCheck: handler = &AppletPresenter::AsteroidFloppyCheckClick; break;
    case Control::ChangeLocalConfigBtn: handler = &AppletPresenter::ChangeLocalConfigBtnClick; break;
    case Control::CancelFileConfigBtn: handler = &AppletPresenter::CancelFileConfigBtnClick; break;
    case Control::LoadSkyMapBitMap1: handler = &AppletPresenter::LoadSkyMapBitMap1Click; break;
    case Control::UnloadSkyMapbitmap1: handler = &AppletPresenter::UnloadSkyMapbitmap1Click; break;
    case Control::topcolour1: handler = &AppletPresenter::topcolour1Click; break;
    case Control::bottomcolour1: handler = &AppletPresenter::bottomcolour1Click; break;
    case Control::Aboutthisapplet1: handler = &AppletPresenter::Aboutthisapplet1Click; break;
    case Control::Exitapplet1: handler = &AppletPresenter::CloseAppClick; break;
    default: return true;
    }
    return guarded([this, handler] { (this->*handler)(); });
}

// ---- Application lifecycle ----

void AppletPresenter::FormCreate() {
    CheckSkymapVersion();
    CheckDownloadPath(DownloadPath);
    view_.statusLog().setText(DownloadPath.empty() ? "PLEASE SET DOWNLOAD PATH"
                                                   : "Current Download Directory is set to:\r\n" + DownloadPath);
    view_.setBasicColoursOnly(true);
    CheckFormspecs();
    UpdateReg();
}

bool AppletPresenter::FormClose() {
    return guarded([this] {
        settings::SaveFormspecs(locations_, LMDFormFill1.topColour, LMDFormFill1.bottomColour, LMDFormFill1.bitmapKind);
    });
}

// A close is never refused, whoever asks: the appearance is saved at once. Only a failed save
// keeps the window open. Closing while a handler still runs would hide the window with that
// handler's wait (and its abort) inside it, so the applet ends once it has returned.
bool AppletPresenter::closeRequested() {
    if (!FormClose())
        return false;
    if (handlerDepth_ > 0) {
        quitWhenIdle_ = true;
        return false;
    }
    return true;
}

void AppletPresenter::afterHandler() {
    if (handlerDepth_ == 0 && quitWhenIdle_) {
        quitWhenIdle_ = false;
        view_.hideWindow();
        view_.endApplication();
    }
}

void AppletPresenter::CloseAppClick() {
    // While a command runs the button is disabled; the menu item reaches here all the same.
    if (view_.isEnabled(Control::CloseApp))
        view_.closeWindow();
}

void AppletPresenter::MinAppClick() { view_.minimiseWindow(); }

void AppletPresenter::pump() {
    // The clients pump after every block, thousands of times a second on a fast link, and
    // processing events costs far more than the block itself. Between two rounds of events a
    // pump costs one clock read; events wait at most kEventInterval, far below what a person
    // notices and below the display's frame.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastEvents_ >= kEventInterval) {
        view_.processEvents();
        lastEvents_ = std::chrono::steady_clock::now();
    }
    if (pumpHook_)
        pumpHook_();
}

// ---- host and settings methods ----

void AppletPresenter::CheckSkymapVersion() { SkymapVersion = host::CheckSkymapVersion(locations_, view_.dialogs()); }
void AppletPresenter::CheckSkymapAstCat() { host::CheckSkymapAstCat(locations_, SkymapVersion, DownloadPath, *this); }
void AppletPresenter::UpdateReg() { registration_->registerDownloadDirectory(); }
void AppletPresenter::CheckDownloadPath(std::string& directory) { settings::CheckDownloadPath(locations_, directory); }
void AppletPresenter::CheckFormspecs() { settings::CheckFormspecs(locations_, *this); }

// ---- download commands ----

download::CommandInputs AppletPresenter::commandInputs() const {
    return {DownloadPath, view_.isChecked(Control::CometFloppyCheck), view_.isChecked(Control::SatelliteFloppyCheck),
            view_.isChecked(Control::AsteroidFloppyCheck)};
}

void AppletPresenter::CometLoad2Click() { session_->run(download::Command::Comet); }
void AppletPresenter::SatelliteLoad2Click() { session_->run(download::Command::Satellite); }
void AppletPresenter::AsteroidLoad2Click() { session_->run(download::Command::Asteroid); }
void AppletPresenter::AbortLoad2Click() { session_->abort(); }

void AppletPresenter::WorkBegin(std::int32_t workCountMax, ports::UnknownLength unknown) {
    view_.setProgressPosition(0);
    // An HTTP body of unknown length (chunked or close-delimited) shows an empty bar while it
    // arrives and a full one at its end; an FTP file of unannounced size leaves the bar empty.
    view_.setProgressRange(workCountMax, unknown == ports::UnknownLength::EndsFull);
}

void AppletPresenter::Work(std::int32_t workCount) { view_.setProgressPosition(workCount); }

void AppletPresenter::WorkEnd() {
    view_.showProgressEnd();
    // The bar at its end is held without processing events, as the user-interface thread sleeps.
    std::this_thread::sleep_for(builtins().endOfTransferHold);
    view_.setProgressPosition(0);
}

void AppletPresenter::apply(download::ControlStep step) {
    const Control control = ToControl(step.control);
    const bool on = step.change == download::Change::Enable || step.change == download::Change::Show;
    if (control == Control::PopupMenu1) {
        PopupAutoPopup = on;
        return;
    }
    switch (step.change) {
    case download::Change::Enable:
    case download::Change::Disable: view_.setEnabled(control, on); break;
    case download::Change::Show:
    case download::Change::Hide: view_.setVisible(control, on); break;
    }
}

}  // namespace orbitrove::applet
