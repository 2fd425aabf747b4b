// The window's composition: every control at its place (96-dpi coordinates, scaled to the
// monitor), with its look; the two configuration panels; the popup menu.
#include <windows.h>

#include <commctrl.h>

#include "winui/AppletWindow.h"
#include "winui/CommandControl.h"
#include "winui/Panel.h"

namespace orbitrove::winui {

using applet::Control;

namespace {

// Creates the window's child controls and menus and fills the tables through which they are found
// later. A builder makes a control through Standard, CreatePanel or CreateCommand, then hands it
// to add or addUnnamed, which scale its 96-dpi rectangle, position it, set its font and record it
// in children_; add also files it in controls_ under its Control name. hwnd_, scale_ and the fonts
// have to exist before the builders run, because commands are sized by measuring their text.
// buildMainControls has to run before buildCataloguePanel, which adds a tip to the tooltip_ window
// created there.
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kCommandBlue = RGB(0, 0, 255);
constexpr COLORREF kHeaderBlue = RGB(0, 200, 255);
constexpr COLORREF kFieldGrey = RGB(128, 128, 128);
constexpr COLORREF kTeal = RGB(0, 128, 128);

// The control starts at 0,0 with no size and gets its real place only when passed to add or
// addUnnamed. For a child window the menu argument carries the control id, so the int is first
// widened to pointer size and then cast.
HWND Standard(const wchar_t* windowClass, const wchar_t* text, DWORD style, DWORD extended, HWND parent, int id) {
    return CreateWindowExW(extended, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

// Needs scale_ to be set already, and has to run before a command is built: textWidth measures
// with these fonts, so a missing one would give the command the wrong width.
void AppletWindow::buildFonts() {
    windowFont_ = MakeFont(scale_, 11, true, L"MS Sans Serif");
    arialFont_ = MakeFont(scale_, 11, false);
    arialBoldFont_ = MakeFont(scale_, 11, true);
    titleFont_ = MakeFont(scale_, 21, false);
}

// The handle still belongs to the Font member, so callers must not delete it, and it is good only
// until that member is rebuilt. FontKind::None gives null.
HFONT AppletWindow::font(FontKind kind) const {
    switch (kind) {
    case FontKind::Window: return windowFont_.get();
    case FontKind::Arial: return arialFont_.get();
    case FontKind::ArialBold: return arialBoldFont_.get();
    case FontKind::Title: return titleFont_.get();
    case FontKind::None: break;
    }
    return nullptr;
}

// Takes a rectangle at 96 dpi, relative to the control's parent, and moves the control to the
// scaled result. Returns the same handle, so that creation and placing can be chained in one
// expression.
HWND AppletWindow::addUnnamed(HWND hwnd, const RECT& logical, FontKind kind) {
    const RECT place = scale_.rect(logical);
    SetWindowPos(hwnd, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Panels, glyph buttons and the progress bar pass None and are sent no font.
    if (kind != FontKind::None)
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font(kind)), FALSE);
    // The unscaled rectangle and the font kind are kept, not the pixels or the HFONT, so a new
    // place and font can be worked out for another dpi without building up rounding errors.
    children_.push_back({hwnd, logical, kind});
    return hwnd;
}

// The handle is filed under the control's name before placing. A second control added under the
// same name would replace the first in controls_, while both stayed in children_.
HWND AppletWindow::add(HWND hwnd, Control control, const RECT& logical, FontKind kind) {
    controls_[control] = hwnd;
    return addUnnamed(hwnd, logical, kind);
}

// Measures in device pixels with the scaled font, then converts back and adds 2 units of slack. At
// 144 dpi, a text 90 pixels wide gives 90 * 96 / 144 = 60, plus 2, so 62.
int AppletWindow::textWidth(const wchar_t* text, FontKind kind) const {
    HDC dc = GetDC(hwnd_);
    const HGDIOBJ old = SelectObject(dc, font(kind));
    SIZE size{};
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
    // The font must be deselected before the DC is released; a font still selected into a DC
    // cannot be deleted properly.
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    // Back to 96 dpi: the layout table is kept there.
    return MulDiv(size.cx, USER_DEFAULT_SCREEN_DPI, static_cast<int>(scale_.dpi)) + 2;
}

// The caller gives only the top left corner: the width comes from the text and the height is fixed
// at 14. A null accessibleName leaves the look's default in place, as the download commands do.
HWND AppletWindow::makeCommand(HWND parent, Control control, const wchar_t* text, int left, int top, COLORREF hover,
                               const wchar_t* accessibleName, COLORREF background) {
    CommandLook look;
    look.style = CommandStyle::Hover;
    look.hoverColour = hover;
    look.background = background;
    look.font = font(FontKind::Arial);
    if (accessibleName)
        look.accessibleName = accessibleName;
    // Sized to its text, as a label that fits itself.
    const RECT logical = Place(left, top, textWidth(text, FontKind::Arial), 14);
    // CreateCommand takes device pixels, while add takes the logical rectangle and scales it
    // itself; passing the scaled one to both would scale the position twice.
    HWND command = CreateCommand(parent, ControlId(control), text, scale_.rect(logical), look);
    return add(command, control, logical, FontKind::Arial);
}

// Headers are added unnamed with id 0, so they cannot be reached through controls_. SS_NOPREFIX
// shows an ampersand as typed instead of underlining the next letter.
HWND AppletWindow::makeHeader(HWND parent, const wchar_t* text, const RECT& logical) {
    HWND header = Standard(WC_STATICW, text, SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN | SS_NOPREFIX, 0, parent, 0);
    colours_[header] = {RGB(0, 0, 0), kHeaderBlue};
    return addUnnamed(header, logical, FontKind::ArialBold);
}

// Standard controls are named to assistive tools by their own text (the boxes) or the label
// before them (the edits).
HWND AppletWindow::makeFloppyCheck(HWND parent, Control control, const RECT& logical) {
    // BS_CHECKBOX, unlike BS_AUTOCHECKBOX, does not toggle on a click; the mark changes only when
    // code sets it.
    HWND box = Standard(WC_BUTTONW, L"Floppy Copy", BS_CHECKBOX | WS_TABSTOP, 0, parent, ControlId(control));
    colours_[box] = {kTeal, kButtonFace};
    return add(box, control, logical, FontKind::Window);
}

HWND AppletWindow::makeUrlEdit(HWND parent, Control control, const RECT& logical) {
    HWND edit = Standard(WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP, 0, parent, ControlId(control));
    // A URL is stored as typed, however long.
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    colours_[edit] = {kYellow, kFieldGrey};
    return add(edit, control, logical, FontKind::Window);
}

void AppletWindow::buildMainControls() {
    PanelLook title;
    title.edge = PanelEdge::Title;
    addUnnamed(CreatePanel(hwnd_, L"Orbitrove", {}, title), Place(169, 24, 165, 31), FontKind::Title);

    PanelLook commandArea;
    commandArea.edge = PanelEdge::BorderedRaised;
    // The frames surround the two groups of commands created below. The first spans 8 to 89
    // vertically and holds panels at 12, 36 and 60, the last ending at 81; the second spans 104 to
    // 161 and holds those at 109 and 136.
    commandArea.frames = {Place(16, 8, 225, 81), Place(16, 104, 225, 57)};
    HWND panel2 = addUnnamed(CreatePanel(hwnd_, L"", {}, commandArea), Place(121, 104, 265, 177), FontKind::None);

    PanelLook sunken;
    sunken.edge = PanelEdge::SunkenRaised;
    HWND panel14 = addUnnamed(CreatePanel(panel2, L"", {}, sunken), Place(46, 12, 161, 21), FontKind::None);
    HWND panel13 = addUnnamed(CreatePanel(panel2, L"", {}, sunken), Place(46, 36, 161, 21), FontKind::None);
    HWND panel12 = addUnnamed(CreatePanel(panel2, L"", {}, sunken), Place(46, 60, 161, 21), FontKind::None);
    HWND panel10 = addUnnamed(CreatePanel(panel2, L"", {}, sunken), Place(56, 109, 143, 22), FontKind::None);
    HWND panel11 = addUnnamed(CreatePanel(panel2, L"", {}, sunken), Place(56, 136, 143, 21), FontKind::None);

    makeCommand(panel14, Control::CometLoad, L"Download COMET data", 26, 4, kYellow, nullptr);
    makeCommand(panel13, Control::AsteroidLoad, L"Download ASTEROID data", 17, 4, kYellow, nullptr);
    // Shares panel13 with the asteroid command and overlaps it, so it starts hidden; the two are
    // meant to be shown in turn, not together.
    ShowWindow(makeCommand(panel13, Control::AbortLoad, L"Abort Download", 39, 4, kYellow, nullptr), SW_HIDE);
    makeCommand(panel12, Control::SatelliteLoad, L"Download SATELLITE data", 16, 4, kYellow, nullptr);
    makeCommand(panel10, Control::URLConfig, L"Catalog Configuration", 19, 4, kRed, nullptr);
    makeCommand(panel11, Control::LocalConfig, L"Download Path", 34, 3, kRed, nullptr);

    CommandLook close;
    close.style = CommandStyle::CloseGlyph;
    close.accessibleName = L"close Orbitrove";
    // The empty rectangle is only a placeholder; add gives the button its 25 x 25 place.
    add(CreateCommand(hwnd_, ControlId(Control::CloseApp), L"close", {}, close), Control::CloseApp,
        Place(425, 88, 25, 25), FontKind::None);
    CommandLook minimise;
    minimise.style = CommandStyle::MinimiseGlyph;
    minimise.accessibleName = L"minimise Orbitrove";
    add(CreateCommand(hwnd_, ControlId(Control::MinApp), L"minimise", {}, minimise), Control::MinApp,
        Place(457, 88, 25, 25), FontKind::None);

    PanelLook bordered;
    bordered.edge = PanelEdge::BorderedRaised;
    HWND panel1 = addUnnamed(CreatePanel(hwnd_, L"", {}, bordered), Place(121, 304, 265, 177), FontKind::None);
    makeHeader(panel1, L"STATUS", Place(104, 9, 47, 18));
    HWND memo = Standard(WC_EDITW, L"", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL, 0, panel1,
                         ControlId(Control::OutputMemo));
    // The pair is text colour, then background. A read-only edit asks for its colours with
    // WM_CTLCOLORSTATIC, not WM_CTLCOLOREDIT.
    colours_[memo] = {RGB(0, 0, 255), RGB(255, 255, 255)};
    // Connects the log to its edit; until this line statusLog_.edit is null.
    statusLog_.edit = add(memo, Control::OutputMemo, Place(16, 32, 233, 129), FontKind::Arial);

    HWND panel5 = addUnnamed(CreatePanel(hwnd_, L"", {}, bordered), Place(121, 280, 265, 24), FontKind::None);
    HWND bar = Standard(PROGRESS_CLASSW, L"transfer progress", PBS_SMOOTH, 0, panel5, ControlId(Control::ProgressBar1));
    // Positions sent to the bar have to be scaled to 0 to 10000, whatever the size of the
    // transfer; half way is 5000.
    SendMessageW(bar, PBM_SETRANGE32, 0, 10000);
    add(bar, Control::ProgressBar1, Place(50, 1, 161, 18), FontKind::None);

    // The caption buttons' tooltips.
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
    // Both buttons must already be in controls_, since operator[] would quietly insert a null
    // handle for a missing one.
    for (auto [control, tip] : {std::pair{Control::CloseApp, L"close"}, std::pair{Control::MinApp, L"minimise"}}) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        // TTF_IDISHWND makes uId a window handle rather than a number, and TTF_SUBCLASS lets the
        // tooltip watch that window's mouse messages itself, so none need relaying.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = hwnd_;
        tool.uId = reinterpret_cast<UINT_PTR>(controls_[control]);
        tool.lpszText = const_cast<wchar_t*>(tip);
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void AppletWindow::buildPathPanel() {
    PanelLook look;
    look.edge = PanelEdge::Configuration;
    look.sections = {Place(12, 317, 257, 64)};
    HWND panel = add(CreatePanel(hwnd_, L"download path configuration", {}, look, ControlId(Control::FileConfigPanel)), Control::FileConfigPanel,
                     Place(113, 88, 281, 393), FontKind::None);
    // Hiding the parent is enough: the controls added below keep their own visible style but
    // appear only when the panel is shown.
    ShowWindow(panel, SW_HIDE);

    // TVS_SHOWSELALWAYS keeps the chosen folder marked when the focus leaves the tree, for
    // instance for the CHANGE command.
    HWND tree = Standard(WC_TREEVIEWW, L"download directory",
                         TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
                         0, panel, ControlId(Control::PathDir));
    // A tree view does not ask its parent for colours, so they are sent to it directly instead of
    // being entered in colours_.
    TreeView_SetBkColor(tree, kFieldGrey);
    TreeView_SetTextColor(tree, kYellow);
    add(tree, Control::PathDir, Place(12, 12, 257, 297), FontKind::Window);

    makeHeader(panel, L"Select new directory and press CHANGE", Place(20, 325, 241, 18));
    makeCommand(panel, Control::ChangeLocalConfigBtn, L"CHANGE", 44, 356, kCommandBlue, L"change download directory");
    const int cancelWidth = textWidth(L"CANCEL", FontKind::Arial);
    // Mirrors CHANGE, which starts 44 from the left edge of the 281-wide panel. A CANCEL 52 wide
    // starts at 185 and ends at 237, 44 short of the right edge.
    makeCommand(panel, Control::CancelFileConfigBtn, L"CANCEL", 281 - 44 - cancelWidth, 356, kCommandBlue,
                L"cancel download path");
}

void AppletWindow::buildCataloguePanel() {
    PanelLook look;
    look.edge = PanelEdge::Configuration;
    look.sections = {Place(12, 12, 297, 92), Place(12, 112, 297, 92), Place(12, 212, 297, 138)};
    HWND panel = add(CreatePanel(hwnd_, L"catalogue configuration", {}, look, ControlId(Control::URLConfigPanel)), Control::URLConfigPanel,
                     Place(89, 88, 321, 393), FontKind::None);
    ShowWindow(panel, SW_HIDE);

    makeHeader(panel, L"COMET CATALOGUE URL", Place(24, 20, 273, 18));
    makeUrlEdit(panel, Control::CometURLEdit, Place(24, 46, 273, 20));
    makeCommand(panel, Control::ChangeCometURLBtn, L"CHANGE", 48, 78, kCommandBlue, L"change comet URL");
    makeFloppyCheck(panel, Control::CometFloppyCheck, Place(180, 74, 110, 20));

    makeHeader(panel, L"SATELLITE CATALOGUE URL", Place(24, 120, 273, 18));
    makeUrlEdit(panel, Control::SatelliteURLEdit, Place(24, 146, 273, 20));
    makeCommand(panel, Control::ChangeSatelliteURLBTn, L"CHANGE", 48, 178, kCommandBlue, L"change satellite URL");
    makeFloppyCheck(panel, Control::SatelliteFloppyCheck, Place(180, 174, 110, 20));

    makeHeader(panel, L"ASTEROID CATALOGUE TYPE", Place(24, 220, 273, 18));
    // The group box is only a frame: the radio items below are children of the panel, not of the
    // box, so their places are in panel coordinates.
    HWND group = Standard(WC_BUTTONW, L" Select Download ", BS_GROUPBOX, 0, panel, ControlId(Control::AsteroidRadioGroup));
    colours_[group] = {kYellow, kFieldGrey};
    add(group, Control::AsteroidRadioGroup, Place(24, 244, 150, 96), FontKind::Window);
    const wchar_t* items[] = {L"standard SkyMap", L"MPCORB", L"ASTORB"};
    for (int i = 0; i < 3; ++i) {
        // Radio items are checked by the window itself, so that setting one runs no handler.
        HWND item = Standard(WC_BUTTONW, items[i], BS_RADIOBUTTON | WS_TABSTOP | (i == 0 ? WS_GROUP : 0), 0, panel,
                             RadioItemId(i));
        colours_[item] = {kYellow, kFieldGrey};
        // Items sit 24 apart at 262, 286 and 310; the last ends at 330, inside the box, which ends
        // at 340.
        radioItems_[static_cast<std::size_t>(i)] = addUnnamed(item, Place(32, 262 + 24 * i, 136, 20), FontKind::Window);
    }
    // Runs after the loop so that all three handles are in radioItems_ when the first item is
    // chosen.
    setItemIndex(Control::AsteroidRadioGroup, 0);
    makeCommand(panel, Control::ChangeAsteroidBtn, L"CHANGE", 210, 262, kCommandBlue, L"change asteroid catalogue type");
    HWND asteroidFloppy = makeFloppyCheck(panel, Control::AsteroidFloppyCheck, Place(190, 300, 110, 20));
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(asteroidFloppy);
    tool.lpszText = const_cast<wchar_t*>(L"Asteroid Floppy Copy only works for standard SkyMap");
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));

    const int cancelWidth = textWidth(L"CANCEL", FontKind::Arial);
    // Centres CANCEL in the 321-wide panel: a width of 51 gives a left of 135 and leaves 135 on
    // the right.
    makeCommand(panel, Control::CancelURLConfigBtn, L"CANCEL", (321 - cancelWidth) / 2, 362, kCommandBlue,
                L"cancel catalogue configuration");
}

void AppletWindow::buildPopupMenu() {
    popup_ = CreatePopupMenu();
    gradientMenu_ = CreatePopupMenu();
    // Menu items take their ids from ControlId, as the window's controls do, so a menu choice can
    // be traced back to a Control in the same way.
    auto item = [](HMENU menu, Control control, const wchar_t* text) {
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(ControlId(control)), text);
    };
    item(popup_, Control::LoadSkyMapBitMap1, L"Load Orbitrove bitmap  ");
    item(popup_, Control::UnloadSkyMapbitmap1, L"Unload Orbitrove bitmap");
    // With MF_POPUP the id argument is the submenu's handle. Attached like this, gradientMenu_ is
    // destroyed along with popup_ and must not be destroyed separately. Items appended to it
    // afterwards still appear, as the handle is shared.
    AppendMenuW(popup_, MF_POPUP, reinterpret_cast<UINT_PTR>(gradientMenu_), L"Gradient colour");
    item(gradientMenu_, Control::topcolour1, L"top colour");
    item(gradientMenu_, Control::bottomcolour1, L"bottom colour");
    AppendMenuW(popup_, MF_SEPARATOR, 0, nullptr);
    item(popup_, Control::Aboutthisapplet1, L"About this applet");
    AppendMenuW(popup_, MF_SEPARATOR, 0, nullptr);
    item(popup_, Control::Exitapplet1, L"Exit applet");
}

}  // namespace orbitrove::winui
