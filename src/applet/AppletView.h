#pragma once
// What a window does for the presenter: the Qt window on Linux, the Win32 one on Windows. The
// presenter decides, the view draws and reports the user's actions back (AppletPresenter.h).
// Text is UTF-8 throughout.
#include <cstdint>
#include <optional>
#include <string>

#include "applet/Control.h"
#include "ports/Dialogs.h"
#include "ports/StatusLog.h"
#include "settings/AppSettings.h"

namespace orbitrove::applet {

class AppletView {
public:
    virtual ~AppletView() = default;

    // ---- any control (a panel, a command, a menu item) ----
    virtual void setEnabled(Control control, bool enabled) = 0;
    virtual bool isEnabled(Control control) const = 0;
    virtual void setVisible(Control control, bool visible) = 0;
    // An edit's text.
    virtual void setText(Control control, const std::string& text) = 0;
    virtual std::string text(Control control) const = 0;
    // A check box. Setting it runs no handler: the presenter runs it where it must.
    virtual bool isChecked(Control control) const = 0;
    virtual void setChecked(Control control, bool checked) = 0;
    // AsteroidRadioGroup's selected index (-1: none). Setting it runs no handler either; an
    // index that names no item changes nothing.
    virtual int itemIndex(Control control) const = 0;
    virtual void setItemIndex(Control control, int index) = 0;

    // ---- PathDir, the folder tree ----
    // Reads the folders afresh, keeping the selection where it still exists.
    virtual void refreshFolders() = 0;
    // Selects the directory or its nearest existing parent; throws std::runtime_error
    // "The <path> directory does not exist" when nothing of it exists. A path through a folder
    // the tree does not list changes nothing.
    virtual void selectFolder(const std::string& directory) = 0;
    // The selected directory without a trailing separator; empty when nothing is selected.
    virtual std::string selectedFolder() const = 0;

    // ---- OutputMemo, ProgressBar1, the background ----
    virtual ports::StatusLog& statusLog() = 0;
    // A transfer's maximum as the core reports it (0: unknown; fullAtEndWhenUnknown: an unknown
    // length still ends on a full bar), then its positions, then its end painted at once. The
    // bar shows ProgressFraction (ProgressFraction.h) of them.
    virtual void setProgressRange(std::int32_t maximum, bool fullAtEndWhenUnknown) = 0;
    virtual void setProgressPosition(std::int32_t position) = 0;
    virtual void showProgressEnd() = 0;
    // Paints the background again from the presenter's BackgroundFill.
    virtual void repaintBackground() = 0;
    // Reads the bitmap file as the background's tiles; throws std::runtime_error with the
    // message the user sees ("Cannot open file sky.bmp", "Bitmap image is not valid").
    virtual void loadFillBitmap(const std::string& fileName) = 0;

    // ---- windows of their own ----
    virtual ports::Dialogs& dialogs() = 0;
    // The about box; its further-info button reports back as LMDAboutDlg1CustomClick.
    virtual void showAboutBox() = 0;
    virtual void showFurtherInfo() = 0;
    // ColorDialog1, opened on a colour; nothing when the user cancels. Start-up limits it to its
    // basic colours (no custom colours).
    virtual std::optional<settings::Colour> chooseColour(settings::Colour initial) = 0;
    virtual void setBasicColoursOnly(bool basicOnly) = 0;

    // ---- the window itself ----
    // Processes the pending events (the presenter calls it at most every 5 ms).
    virtual void processEvents() = 0;
    // Asks the window to close, as its close box would: the request reaches closeRequested.
    virtual void closeWindow() = 0;
    virtual void minimiseWindow() = 0;
    virtual void hideWindow() = 0;
    // The window has closed for good: the program leaves its event loop.
    virtual void endApplication() = 0;
};

}  // namespace orbitrove::applet
