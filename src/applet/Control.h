#pragma once
// The applet's controls by the names they have always had: the main window's, the two
// configuration panels', and the popup menu's items. A view finds its own control from one.
#include <string_view>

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

// The control's name, as a view's widgets carry it.
constexpr std::string_view ControlName(Control control) {
    switch (control) {
    case Control::MainForm: return "MainForm";
    case Control::CometLoad: return "CometLoad";
    case Control::AsteroidLoad: return "AsteroidLoad";
    case Control::AbortLoad: return "AbortLoad";
    case Control::SatelliteLoad: return "SatelliteLoad";
    case Control::URLConfig: return "URLConfig";
    case Control::LocalConfig: return "LocalConfig";
    case Control::CloseApp: return "CloseApp";
    case Control::MinApp: return "MinApp";
    case Control::OutputMemo: return "OutputMemo";
    case Control::ProgressBar1: return "ProgressBar1";
    case Control::PopupMenu1: return "PopupMenu1";
    case Control::URLConfigPanel: return "URLConfigPanel";
    case Control::CometURLEdit: return "CometURLEdit";
    case Control::ChangeCometURLBtn: return "ChangeCometURLBtn";
    case Control::CometFloppyCheck: return "CometFloppyCheck";
    case Control::SatelliteURLEdit: return "SatelliteURLEdit";
    case Control::ChangeSatelliteURLBTn: return "ChangeSatelliteURLBTn";
    case Control::SatelliteFloppyCheck: return "SatelliteFloppyCheck";
    case Control::AsteroidRadioGroup: return "AsteroidRadioGroup";
    case Control::ChangeAsteroidBtn: return "ChangeAsteroidBtn";
    case Control::AsteroidFloppyCheck: return "AsteroidFloppyCheck";
    case Control::CancelURLConfigBtn: return "CancelURLConfigBtn";
    case Control::FileConfigPanel: return "FileConfigPanel";
    case Control::PathDir: return "PathDir";
    case Control::ChangeLocalConfigBtn: return "ChangeLocalConfigBtn";
    case Control::CancelFileConfigBtn: return "CancelFileConfigBtn";
    case Control::LoadSkyMapBitMap1: return "LoadSkyMapBitMap1";
    case Control::UnloadSkyMapbitmap1: return "UnloadSkyMapbitmap1";
    case Control::ChangeGradientcolour1: return "ChangeGradientcolour1";
    case Control::topcolour1: return "topcolour1";
    case Control::bottomcolour1: return "bottomcolour1";
    case Control::Aboutthisapplet1: return "Aboutthisapplet1";
    case Control::Exitapplet1: return "Exitapplet1";
    }
    return {};
}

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
