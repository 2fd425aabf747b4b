#pragma once
// TMainForm: the applet's one main window, the Qt view of the presenter (applet/AppletPresenter.h).
// It draws and passes the user's actions on; the logic is the presenter's. Child widgets carry the
// control names as objectName, so a Control (applet/Control.h) finds its widget by name.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "applet/AppletPresenter.h"
#include "download/BuiltinSettings.h"
#include "ports/Dialogs.h"
#include "ports/TransferEvents.h"
#include "settings/Stores.h"
#include "ui/BackgroundPainter.h"

class QAction;
class QFrame;
class QLabel;

namespace orbitrove::ui {

class AppletPopupMenu;
class BasicColourDialog;
class CaptionButton;
class CatalogueConfigPanel;
class DirectoryTree;
class DownloadPathPanel;
class HoverLabel;
class StatusMemo;
class TFormAbout2;
class TransferProgressBar;

class TMainForm : public QWidget {
    Q_OBJECT
public:
    // The window is built, then FormCreate runs (its errors are shown, the window still opens).
    // locations are the stores main chose and keeps for the whole run (they must outlive the
    // window); the presenter, its panels' handlers and its session read and write through them.
    TMainForm(const settings::StoreLocations& locations, ports::Dialogs& dialogs,
              download::BuiltinSettings builtins = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    applet::AppletPresenter& presenter() { return *presenter_; }

    // The presenter's state, to read only.
    const std::string& downloadPath() const { return presenter_->downloadPath(); }
    const std::string& skymapVersion() const { return presenter_->skymapVersion(); }
    bool popupAutoPopup() const { return presenter_->popupAutoPopup(); }
    const applet::BackgroundFill& backgroundFill() const { return presenter_->backgroundFill(); }
    bool endPending() const { return presenter_->endPending(); }

    // The further-info window, created hidden by the process entry after this window.
    void setFurtherInfoWindow(TFormAbout2* window) { FormAbout2 = window; }

    ports::Dialogs& dialogs() { return dialogs_; }
    const download::BuiltinSettings& builtins() const { return presenter_->builtins(); }
    download::DownloadSession& downloadSession() { return presenter_->downloadSession(); }
    void setBuiltins(const download::BuiltinSettings& builtins) { presenter_->setBuiltins(builtins); }
    void setPumpHook(std::function<void()> hook) { presenter_->setPumpHook(std::move(hook)); }

    template <class Handler>
    bool guarded(Handler&& handler) {
        return presenter_->guarded(std::forward<Handler>(handler));
    }
    bool FormClose() { return presenter_->FormClose(); }
    void CloseAppClick() { presenter_->CloseAppClick(); }
    void transferBegin(std::int32_t maximum, ports::UnknownLength unknown) { presenter_->transferBegin(maximum, unknown); }
    void transferProgress(std::int32_t count) { presenter_->transferProgress(count); }
    void transferEnd() { presenter_->transferEnd(); }
    void pump() { presenter_->pump(); }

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
    void connectMainControls();
    void buildPanels();
    void buildPopupMenu();
    // The popup menu at a place on the screen, unless a command has switched it off.
    void openPopup(const QPoint& globalPos);
    void applyOutline();

    // The widget of a control, found by its name; nullptr for a menu item.
    QWidget* controlWidget(applet::Control control) const;
    // A menu item's action; nullptr for a widget.
    QAction* controlAction(applet::Control control) const;

    // The window as the presenter's view (MainFormView.cpp).
    class View;
    friend class View;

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
    BasicColourDialog* ColorDialog1 = nullptr;
    CatalogueConfigPanel* URLConfigPanel = nullptr;
    DownloadPathPanel* FileConfigPanel = nullptr;
    DirectoryTree* PathDir = nullptr;
    AppletPopupMenu* PopupMenu1 = nullptr;
    TFormAbout2* FormAbout2 = nullptr;
    // LMDFormFill1's pixels; its colours and kind are the presenter's.
    BackgroundPainter fillPainter_;

    ports::Dialogs& dialogs_;
    std::unique_ptr<View> view_;
    std::unique_ptr<applet::AppletPresenter> presenter_;
    bool centred_ = false;
};

}  // namespace orbitrove::ui
