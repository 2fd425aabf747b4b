#pragma once
// TMainForm: the applet's one main window. Child widgets carry the control names as objectName.
// Handlers keep their names; every handler runs through the guard (HandlerGuard.h).
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "download/BuiltinSettings.h"
#include "download/CommandFrame.h"
#include "download/DownloadSession.h"
#include "ports/Dialogs.h"
#include "ports/Pump.h"
#include "ports/TransferEvents.h"
#include "settings/AppSettings.h"
#include "ui/BackgroundFill.h"
#include "ui/GuardedConnect.h"
#include "ui/HandlerGuard.h"

class QCheckBox;
class QFrame;
class QLabel;

namespace orbitrove::host {
class CatalogueRegistration;
}  // namespace orbitrove::host

namespace orbitrove::ui {

class AppletPopupMenu;
class BasicColourDialog;
class CaptionButton;
class CatalogueConfigPanel;
class DownloadPathPanel;
class HoverLabel;
class StatusMemo;
class TFormAbout2;
class TransferProgressBar;

class TMainForm : public QWidget,
                  public ports::TransferDisplay,
                  public ports::Pump,
                  private HandlerRunner,
                  private download::CommandControls,
                  private settings::FormspecsTarget {
    Q_OBJECT
public:
    // The window is built, then FormCreate runs (its errors are shown, the window still opens).
    // locations are the stores main chose and keeps for the whole run (they must outlive the
    // window); the window, its panels and its session read and write through them.
    TMainForm(const settings::StoreLocations& locations, ports::Dialogs& dialogs,
              download::BuiltinSettings builtins = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The state carried between handlers, to read only; the controls are found by object name.
    const std::string& downloadPath() const { return DownloadPath; }
    const std::string& skymapVersion() const { return SkymapVersion; }
    // False while a download command runs: the popup menu then stays shut.
    bool popupAutoPopup() const { return PopupAutoPopup; }
    const BackgroundFill& backgroundFill() const { return LMDFormFill1; }

    // The further-info window, created hidden by the process entry after this window.
    void setFurtherInfoWindow(TFormAbout2* window) { FormAbout2 = window; }

    ports::Dialogs& dialogs() { return dialogs_; }
    const download::BuiltinSettings& builtins() const { return session_->builtins(); }
    // The download commands, the abort and the two network clients live here.
    download::DownloadSession& downloadSession() { return *session_; }
    // Tests shorten the time limits and the end-of-transfer hold.
    void setBuiltins(const download::BuiltinSettings& builtins);

    // Runs a handler through the guard, counting nested handlers for the close rule.
    template <class Handler>
    bool guarded(Handler&& handler);

    // ---- Application lifecycle ----
    void FormCreate();
    // The close save; false when it failed (the window then stays open).
    bool FormClose();
    void CloseAppClick();
    void MinAppClick();

    // ---- host and settings methods of the window ----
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
    // The maximum and how an unknown length ends come from the core with the begin.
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

    // ---- configuration panels (their own handlers live with them) ----
    void URLConfig2Click();
    void LocalConfig2Click();

    // ports::TransferDisplay and ports::Pump
    void transferBegin(std::int32_t maximum, ports::UnknownLength unknown) override { WorkBegin(maximum, unknown); }
    void transferProgress(std::int32_t count) override { Work(count); }
    void transferEnd() override { WorkEnd(); }
    // Processes the window's pending events, then runs the pump hook.
    void pump() override;
    // Runs at every pump: tests act from inside a waiting network call with it.
    void setPumpHook(std::function<void()> hook) { pumpHook_ = std::move(hook); }

    // A close was accepted while a handler ran: the applet ends when that handler returns.
    bool endPending() const { return quitWhenIdle_; }

signals:
    // The window has closed for good: the process entry leaves the event loop.
    void applicationEnding();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Window construction, one part of the window each (MainFormLayout.cpp, MainFormPanels.cpp,
    // MainFormAppearance.cpp).
    void buildMainControls();
    void buildPanels();
    void buildPopupMenu();
    // The popup menu at a place on the screen, unless a command has switched it off.
    void openPopup(const QPoint& globalPos);
    void applyOutline();
    void afterHandler();
    void endApplication();

    // What a download command reads of the window when it runs (MainFormDownload.cpp).
    download::CommandInputs commandInputs() const;
    QWidget* controlWidget(download::Control control) const;

    // download::CommandControls
    void apply(download::ControlStep step) override;
    // HandlerRunner
    bool runHandler(const std::function<void()>& handler) override { return guarded(handler); }
    // settings::FormspecsTarget
    void setGradientColours(settings::Colour top, settings::Colour bottom) override;
    void setBackgroundBitmap(bool bitmap) override;
    void setFloppyChecked(settings::FloppyChoice choice, bool checked) override;

    // ---- state carried between handlers ----
    std::string DownloadPath;
    std::string SkymapVersion;

    // ---- controls of the window (each one's objectName is its member name) ----
    QWidget* SkyMapForm = nullptr;  // background image control: outline, drag area, popup owner
    QLabel* LMDLabel1 = nullptr;    // title
    QFrame* Panel2 = nullptr;       // command area
    QFrame* Bevel1 = nullptr;
    QFrame* Panel14 = nullptr;
    QFrame* Panel13 = nullptr;
    QFrame* Panel12 = nullptr;
    QFrame* Bevel2 = nullptr;
    QFrame* Panel10 = nullptr;
    QFrame* Panel11 = nullptr;
    HoverLabel* CometLoad = nullptr;
    HoverLabel* AsteroidLoad = nullptr;
    HoverLabel* AbortLoad = nullptr;
    HoverLabel* SatelliteLoad = nullptr;
    HoverLabel* URLConfig = nullptr;
    HoverLabel* LocalConfig = nullptr;
    CaptionButton* CloseApp = nullptr;
    CaptionButton* MinApp = nullptr;
    QFrame* Panel1 = nullptr;  // status area
    QLabel* StaticText1 = nullptr;
    StatusMemo* OutputMemo = nullptr;
    QFrame* Panel5 = nullptr;
    TransferProgressBar* ProgressBar1 = nullptr;

    // The catalogue panel's floppy boxes, which the download commands read.
    QCheckBox* CometFloppyCheck = nullptr;
    QCheckBox* SatelliteFloppyCheck = nullptr;
    QCheckBox* AsteroidFloppyCheck = nullptr;

    bool PopupAutoPopup = true;  // PopupMenu1's AutoPopup flag
    BasicColourDialog* ColorDialog1 = nullptr;
    BackgroundFill LMDFormFill1;

    const settings::StoreLocations& locations_;
    ports::Dialogs& dialogs_;
    std::unique_ptr<download::DownloadSession> session_;
    // The panels' and the start-up's registrations with SkyMap Pro, for the current SkymapVersion.
    std::unique_ptr<host::CatalogueRegistration> registration_;
    TFormAbout2* FormAbout2 = nullptr;
    CatalogueConfigPanel* URLConfigPanel = nullptr;
    DownloadPathPanel* FileConfigPanel = nullptr;
    AppletPopupMenu* PopupMenu1 = nullptr;
    std::function<void()> pumpHook_;
    static constexpr std::chrono::milliseconds kEventInterval{5};
    std::chrono::steady_clock::time_point lastEvents_{};
    int handlerDepth_ = 0;
    bool quitWhenIdle_ = false;
    bool centred_ = false;
};

template <class Handler>
bool TMainForm::guarded(Handler&& handler) {
    bool ok = false;
    {
        struct Depth {
            int& depth;
            explicit Depth(int& d) : depth(d) { ++depth; }
            ~Depth() { --depth; }
        } depth(handlerDepth_);
        ok = RunGuarded(dialogs_, std::forward<Handler>(handler));
    }
    afterHandler();
    return ok;
}

}  // namespace orbitrove::ui
