#pragma once
// The real main window on a temporary store, with recording dialogs and built-in settings for
// tests (no end-of-transfer hold, short time limits).
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "RecordingDialogs.h"
#include "TempStore.h"
#include "download/BuiltinSettings.h"
#include "ui/MainForm.h"

namespace orbitrove::testing {

// Built-in settings that tests use: no hold of the full bar, time limits of seconds, short slices.
download::BuiltinSettings TestBuiltins();

class MainFormFixture {
public:
    MainFormFixture();
    ~MainFormFixture();

    // A provisioned store: FC and FD as an install leaves them, a download directory that exists,
    // SkyMap Pro v9 installed.
    void provision();
    // Only the appearance values of FC.
    void provisionAppearance();
    // SkyMap Pro's settings key for a version, with the keys that registration writes below it.
    void installSkymap(const std::string& version = "SkyMap Pro v9");
    void storeDownloadPath(const std::string& path);
    void storeUrl(const std::string& catalogKind, const std::string& url);
    void storeAsteroidType(const std::string& type);

    // Creates and shows the window (its start-up runs inside), replacing an earlier one.
    ui::TMainForm& start();
    ui::TMainForm& form() { return *form_; }
    // The window manager's close, as the taskbar or the title bar's button sends it.
    bool systemClose();

    // A folder under the store that exists.
    std::string downloadDir() const { return downloadDir_.string(); }

    TempStore store;
    RecordingDialogs dialogs;
    download::BuiltinSettings builtins = TestBuiltins();

private:
    std::filesystem::path downloadDir_;
    std::unique_ptr<ui::TMainForm> form_;
};

// The command controls as the user sees them, one "name=shown/enabled" item per control, e.g.
// "CometLoad=shown/enabled ... CloseApp=enabled MinApp=enabled popup=on".
QString ControlStates(const ui::TMainForm& form);

// Runs `action` once inside a comet command, while it shows its warning that the download
// directory is missing: the window is locked then as during any download. The window's download
// path must not be a directory (nothing is fetched); false when the command did not get there.
bool WhileCommandWaits(ui::TMainForm& form, RecordingDialogs& dialogs, const std::function<void()>& action);

// Expected states of the frame.
QString IdleStates();
QString HttpCommandStates();             // comet or satellite command running
QString AsteroidStates(bool abortShown);  // asteroid command: checking, or transferring

}  // namespace orbitrove::testing
