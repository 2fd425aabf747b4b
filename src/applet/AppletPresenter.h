#pragma once
// The applet's logic without a toolkit: start-up and close, the handlers of the window, its two
// panels and its popup menu, the download commands' lock and progress. A view (AppletView.h)
// draws and passes the user's actions on by the handlers' names, each through guarded() or
// controlActivated(), so that an error reaches the default error handler.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "applet/AppletView.h"
#include "applet/BackgroundFill.h"
#include "applet/Control.h"
#include "download/BuiltinSettings.h"
#include "download/CommandFrame.h"
#include "download/DownloadSession.h"
#include "host/SkymapHost.h"
#include "ports/Pump.h"
#include "ports/TransferEvents.h"
#include "settings/AppSettings.h"

namespace orbitrove::host {
class CatalogueRegistration;
}  // namespace orbitrove::host

namespace orbitrove::applet {

class AppletPresenter : public ports::TransferDisplay,
                        public ports::Pump,
                        private download::CommandControls,
                        private settings::FormspecsTarget,
                        private host::AsteroidTypeSelector {
public:
    // locations are the stores main chose, kept for the whole run (they must outlive the
    // presenter), as must the view. Nothing runs until start().
    AppletPresenter(AppletView& view, const settings::StoreLocations& locations,
                    download::BuiltinSettings builtins = {});
    ~AppletPresenter() override;
    AppletPresenter(const AppletPresenter&) = delete;
    AppletPresenter& operator=(const AppletPresenter&) = delete;

    // FormCreate through the guard, once the view's controls exist.
    void start();

    // Runs a handler through the default error handler, counting nested handlers for the close
    // rule; false when it ended with an error (already shown).
    bool guarded(const std::function<void()>& handler);
    // The user clicked or changed a control: its handler, guarded. Controls without one do nothing.
    bool controlActivated(Control control);

    // ---- state carried between handlers, to read only ----
    const std::string& downloadPath() const { return DownloadPath; }
    const std::string& skymapVersion() const { return SkymapVersion; }
    // False while a download command runs: the popup menu then stays shut.
    bool popupAutoPopup() const { return PopupAutoPopup; }
    const BackgroundFill& backgroundFill() const { return LMDFormFill1; }
    // A close was accepted while a handler ran: the applet ends when that handler returns.
    bool endPending() const { return quitWhenIdle_; }

    download::DownloadSession& downloadSession() { return *session_; }
    const download::BuiltinSettings& builtins() const { return session_->builtins(); }
    // Tests shorten the time limits and the end-of-transfer hold.
    void setBuiltins(const download::BuiltinSettings& builtins) { session_->setBuiltins(builtins); }
    // Runs at every pump: tests act from inside a waiting network call with it.
    void setPumpHook(std::function<void()> hook) { pumpHook_ = std::move(hook); }

    // ---- application lifecycle ----
    void FormCreate();
    // The close save; false when it failed (the window then stays open).
    bool FormClose();
    // Whoever asks the window to close: true when it may close now (the view then closes and
    // the program ends). False when the save failed, or when a handler still runs: then the
    // applet ends once it has returned.
    bool closeRequested();
    void CloseAppClick();
    void MinAppClick();

    // ---- host and settings methods ----
    void CheckSkymapVersion();
    void CheckSkymapAstCat();
    void UpdateReg();
    void CheckDownloadPath(std::string& directory);
    void CheckFormspecs();

    // ---- download commands ----
    void CometLoad2Click();
    void SatelliteLoad2Click();
    void AsteroidLoad2Click();
    void AbortLoad2Click();
    void WorkBegin(std::int32_t workCountMax, ports::UnknownLength unknown);
    void Work(std::int32_t workCount);
    void WorkEnd();

    // ---- appearance and popup menu ----
    void LoadSkyMapBitMap1Click();
    void UnloadSkyMapbitmap1Click();
    void topcolour1Click();
    void bottomcolour1Click();
    void Aboutthisapplet1Click();
    void LMDAboutDlg1CustomClick();

    // ---- URLConfigPanel ----
    void URLConfig2Click();
    void CancelURLConfigBtnClick();
    void ChangeCometURLBtnClick();
    void ChangeSatelliteURLBTnClick();
    void ChangeAsteroidBtnClick();
    void AsteroidRadioGroupClick();
    void CometFloppyCheckClick();
    void SatelliteFloppyCheckClick();
    void AsteroidFloppyCheckClick();

    // ---- FileConfigPanel ----
    void LocalConfig2Click();
    void CancelFileConfigBtnClick();
    void ChangeLocalConfigBtnClick();

    // ports::TransferDisplay
    void transferBegin(std::int32_t maximum, ports::UnknownLength unknown) override { WorkBegin(maximum, unknown); }
    void transferProgress(std::int32_t count) override { Work(count); }
    void transferEnd() override { WorkEnd(); }
    // ports::Pump: the view's events at most every kEventInterval, then the pump hook.
    void pump() override;

private:
    void afterHandler();
    void fillUrls();
    void fillUrlEdit(catalog::Kind kind, Control edit, const char* prompt, const char* keyMissing);
    // A change of a check box made by a handler runs the box's own handler in place, so that an
    // error in it ends the handler that made the change.
    void setCheckedInPlace(Control box, bool checked);
    void storeFloppyChoice(settings::FloppyChoice choice, Control box);
    void chooseColour(settings::Colour& colour);
    download::CommandInputs commandInputs() const;

    // download::CommandControls
    void apply(download::ControlStep step) override;
    // settings::FormspecsTarget
    void setGradientColours(settings::Colour top, settings::Colour bottom) override;
    void setBackgroundBitmap(bool bitmap) override;
    void setFloppyChecked(settings::FloppyChoice choice, bool checked) override;
    // host::AsteroidTypeSelector
    int selectedIndex() const override;
    void selectIndex(int index) override;

    AppletView& view_;
    const settings::StoreLocations& locations_;

    std::string DownloadPath;
    std::string SkymapVersion;
    bool PopupAutoPopup = true;  // PopupMenu1's AutoPopup flag
    BackgroundFill LMDFormFill1;

    std::unique_ptr<download::DownloadSession> session_;
    // The panels' and the start-up's registrations with SkyMap Pro, for the current SkymapVersion.
    std::unique_ptr<host::CatalogueRegistration> registration_;
    std::function<void()> pumpHook_;
    static constexpr std::chrono::milliseconds kEventInterval{5};
    std::chrono::steady_clock::time_point lastEvents_{};
    int handlerDepth_ = 0;
    bool quitWhenIdle_ = false;
};

}  // namespace orbitrove::applet
