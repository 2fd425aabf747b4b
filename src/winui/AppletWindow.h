#pragma once
// TMainForm on Windows: the borderless 500 x 500 window, its panels, commands, status log,
// progress bar, the two configuration panels and the popup menu, drawn with the Win32 API. It
// is the presenter's view: it draws what the presenter decides and passes every click on to it
// by the control's name; it holds no behaviour of its own beyond drawing.
#include <windows.h>

#include <commctrl.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "applet/AppletView.h"
#include "applet/FolderListing.h"
#include "applet/ProgressFraction.h"
#include "ports/StatusLog.h"
#include "winui/ControlId.h"
#include "winui/Gdi.h"
#include "winui/MessageBoxes.h"

namespace orbitrove::applet {
class AppletPresenter;
}  // namespace orbitrove::applet

namespace orbitrove::winui {

class FurtherInfoWindow;

class AppletWindow final : public applet::AppletView {
public:
    // Builds the window and its controls, hidden; nothing runs until attach() and start.
    AppletWindow();
    ~AppletWindow() override;
    AppletWindow(const AppletWindow&) = delete;
    AppletWindow& operator=(const AppletWindow&) = delete;

    // The presenter whose handlers the window's controls run; it must outlive the window's use.
    void attach(applet::AppletPresenter& presenter) { presenter_ = &presenter; }
    void setFurtherInfoWindow(FurtherInfoWindow* window) { furtherInfo_ = window; }
    HWND handle() const { return hwnd_; }
    // Centres the window on its monitor and shows it.
    void show(int showCommand);

    // applet::AppletView
    void setEnabled(applet::Control control, bool enabled) override;
    bool isEnabled(applet::Control control) const override;
    void setVisible(applet::Control control, bool visible) override;
    void setText(applet::Control control, const std::string& text) override;
    std::string text(applet::Control control) const override;
    bool isChecked(applet::Control control) const override;
    void setChecked(applet::Control control, bool checked) override;
    int itemIndex(applet::Control control) const override;
    void setItemIndex(applet::Control control, int index) override;
    void refreshFolders() override;
    void selectFolder(const std::string& directory) override;
    std::string selectedFolder() const override;
    ports::StatusLog& statusLog() override { return statusLog_; }
    void setProgressRange(std::int32_t maximum, bool fullAtEndWhenUnknown) override;
    void setProgressPosition(std::int32_t position) override;
    void showProgressEnd() override;
    void repaintBackground() override;
    void loadFillBitmap(const std::string& fileName) override;
    ports::Dialogs& dialogs() override { return dialogs_; }
    void showAboutBox() override;
    void showFurtherInfo() override;
    std::optional<settings::Colour> chooseColour(settings::Colour initial) override;
    void setBasicColoursOnly(bool basicOnly) override { basicColoursOnly_ = basicOnly; }
    void processEvents() override;
    void closeWindow() override;
    void minimiseWindow() override;
    void hideWindow() override;
    void endApplication() override;

private:
    // OutputMemo: the log's exact text, rendered into the edit.
    class MemoLog final : public ports::StatusLogText {
    public:
        HWND edit = nullptr;

    protected:
        void changed() override;
    };

    enum class FontKind { Window, Arial, ArialBold, Title, None };
    struct Child {
        HWND hwnd;
        RECT logical;  // in its parent, at 96 dpi
        FontKind font;
    };
    struct Colours {
        COLORREF text;
        COLORREF back;
        bool transparent = false;
    };

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    // Building (AppletWindowLayout.cpp).
    void buildMainControls();
    void buildCataloguePanel();
    void buildPathPanel();
    void buildPopupMenu();
    void buildFonts();
    HWND add(HWND hwnd, applet::Control control, const RECT& logical, FontKind font);
    HWND addUnnamed(HWND hwnd, const RECT& logical, FontKind font);
    HWND makeCommand(HWND parent, applet::Control control, const wchar_t* text, int left, int top, COLORREF hover,
                     const wchar_t* accessibleName, COLORREF background = kButtonFace);
    HWND makeHeader(HWND parent, const wchar_t* text, const RECT& logical);
    HWND makeFloppyCheck(HWND parent, applet::Control control, const RECT& logical);
    HWND makeUrlEdit(HWND parent, applet::Control control, const RECT& logical);
    int textWidth(const wchar_t* text, FontKind font) const;
    void applyDpi(UINT dpi, const RECT* suggested);
    HFONT font(FontKind kind) const;

    // Painting and input.
    void paintBackground(HDC dc, const RECT& clip);
    void openPopup(POINT screen);
    void commandArrived(int id, int code, HWND from);
    LRESULT controlColours(HDC dc, HWND control);
    HWND controlWindow(applet::Control control) const;
    void showPanel(applet::Control panel, bool visible);

    // The folder tree (FolderTree.cpp).
    friend class FolderTreeNodes;
    void loadFolder(HTREEITEM item);
    HTREEITEM childNamed(HTREEITEM parent, const std::wstring& name) const;
    void addNewFolders(HTREEITEM item);
    void selectItem(HTREEITEM item);
    HTREEITEM insertFolder(HTREEITEM parent, HTREEITEM after, const std::string& name, const std::string& path);
    std::string pathOf(HTREEITEM item) const;

    HWND hwnd_ = nullptr;
    applet::AppletPresenter* presenter_ = nullptr;
    FurtherInfoWindow* furtherInfo_ = nullptr;
    Scale scale_;
    Font windowFont_, arialFont_, arialBoldFont_, titleFont_;
    std::vector<Child> children_;
    std::map<applet::Control, HWND> controls_;
    std::map<HWND, Colours> colours_;
    std::map<COLORREF, Brush> brushes_;
    HWND tooltip_ = nullptr;
    HMENU popup_ = nullptr;
    HMENU gradientMenu_ = nullptr;
    bool popupOpens_ = true;
    bool basicColoursOnly_ = false;
    std::array<HWND, 3> radioItems_{};
    int radioIndex_ = -1;
    MemoLog statusLog_;
    applet::ProgressFraction progress_;
    Bitmap fillBitmap_;
    MessageBoxes dialogs_;
    // The tree's folders: each item's path, held for the item's lParam.
    std::vector<std::unique_ptr<std::string>> folderPaths_;
    std::unique_ptr<applet::FolderListing> listing_;
    bool ended_ = false;
};

}  // namespace orbitrove::winui
