#pragma once
// The applet's controls by the names they have always had: the main window's, the two
// configuration panels', and the popup menu's items. A view finds its own control from one.
#include "download/CommandFrame.h"

namespace orbitrove::applet {

enum class Control {
    // The main window. PopupMenu1 enabled means the menu opens on request (its AutoPopup).
    MainForm,
    CometLoad,
    AsteroidLoad,
    AbortLoad,
    SatelliteLoad,
    URLConfig,
    LocalConfig,
    CloseApp,
    MinApp,
    OutputMemo,
    ProgressBar1,
    PopupMenu1,
    // The catalogue panel.
    URLConfigPanel,
    CometURLEdit,
    ChangeCometURLBtn,
    CometFloppyCheck,
    SatelliteURLEdit,
    ChangeSatelliteURLBTn,
    SatelliteFloppyCheck,
    AsteroidRadioGroup,
    ChangeAsteroidBtn,
    AsteroidFloppyCheck,
    CancelURLConfigBtn,
    // The download path panel.
    FileConfigPanel,
    PathDir,
    ChangeLocalConfigBtn,
    CancelFileConfigBtn,
    // The popup menu's items.
    LoadSkyMapBitMap1,
    UnloadSkyMapbitmap1,
    ChangeGradientcolour1,
    topcolour1,
    bottomcolour1,
    Aboutthisapplet1,
    Exitapplet1,
};

// The control a download command's lock and unlock plans name.
constexpr Control ToControl(download::Control control) {
    switch (control) {
    case download::Control::CloseApp: return Control::CloseApp;
    case download::Control::PopupAutoOpen: return Control::PopupMenu1;
    case download::Control::CometLoad: return Control::CometLoad;
    case download::Control::SatelliteLoad: return Control::SatelliteLoad;
    case download::Control::AsteroidLoad: return Control::AsteroidLoad;
    case download::Control::AbortLoad: return Control::AbortLoad;
    case download::Control::URLConfig: return Control::URLConfig;
    case download::Control::LocalConfig: return Control::LocalConfig;
    }
    return Control::MainForm;
}

}  // namespace orbitrove::applet
