#include "winui/AppletWindow.h"

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <stdexcept>

#include "applet/AppletPresenter.h"
#include "ports/GuardedRun.h"
#include "winui/AboutBox.h"
#include "winui/FillBitmap.h"
#include "winui/FurtherInfoWindow.h"
#include "winui/WindowClass.h"

namespace orbitrove::winui {

using applet::Control;

namespace {

constexpr wchar_t kWindowClass[] = L"TMainForm";
constexpr UINT_PTR kMemoSubclass = 1;

// OutputMemo shows no menu of its own: a right click there opens the window's popup menu.
LRESULT CALLBACK MemoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_CONTEXTMENU)
        return SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam);
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

bool IsMenuItem(Control control) {
    switch (control) {
    case Control::LoadSkyMapBitMap1:
    case Control::UnloadSkyMapbitmap1:
    case Control::ChangeGradientcolour1:
    case Control::topcolour1:
    case Control::bottomcolour1:
    case Control::Aboutthisapplet1:
    case Control::Exitapplet1: return true;
    default: return false;
    }
}

}  // namespace

void AppletWindow::MemoLog::changed() {
    if (!edit)
        return;
    SetWindowTextW(edit, Wide(text()).c_str());
    // The newest line in sight.
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(-1), -1);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

AppletWindow::AppletWindow() {
    static const wchar_t* const registered =
        RegisterWindowClass(kWindowClass, WindowProc, CreateSolidBrush(RGB(144, 48, 96)),
                            LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)));
    (void)registered;
    // No border and no title bar; the caption names the taskbar button.
    hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_APPWINDOW, kWindowClass, L"Orbitrove",
                            WS_POPUP | WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_SYSMENU, 0, 0, kWindowSide, kWindowSide, nullptr,
                            nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd_)
        throw std::runtime_error("The main window could not be created");
    scale_.dpi = GetDpiForWindow(hwnd_);
    buildFonts();
    fillBitmap_ = StarChartBitmap();
    buildMainControls();
    buildPathPanel();
    buildCataloguePanel();
    buildPopupMenu();
    SetWindowSubclass(statusLog_.edit, MemoProc, kMemoSubclass, 0);
    applyDpi(scale_.dpi, nullptr);
    dialogs_.setOwner(hwnd_);
}

AppletWindow::~AppletWindow() {
    if (gradientMenu_ && !popup_)
        DestroyMenu(gradientMenu_);
    if (popup_)
        DestroyMenu(popup_);  // and its submenu
    if (hwnd_)
        DestroyWindow(hwnd_);
}

void AppletWindow::applyDpi(UINT dpi, const RECT* suggested) {
    scale_.dpi = dpi;
    buildFonts();
    for (const Child& child : children_) {
        const RECT place = scale_.rect(child.logical);
        SetWindowPos(child.hwnd, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (child.font != FontKind::None)
            SendMessageW(child.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font(child.font)), TRUE);
    }
    const int side = scale_(kWindowSide);
    if (suggested)
        SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, side, side, SWP_NOZORDER | SWP_NOACTIVATE);
    else
        SetWindowPos(hwnd_, nullptr, 0, 0, side, side, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The outline: the background image control's whole rectangle, the window's size.
    SetWindowRgn(hwnd_, CreateRectRgn(0, 0, side, side), TRUE);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void AppletWindow::show(int showCommand) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcMonitor;
    const int side = scale_(kWindowSide);
    SetWindowPos(hwnd_, nullptr, work.left + (work.right - work.left - side) / 2,
                 work.top + (work.bottom - work.top - side) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd_, showCommand);
    UpdateWindow(hwnd_);
}

LRESULT CALLBACK AppletWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<AppletWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<AppletWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // Whatever escapes a message reaches the default error handler, never the system.
    try {
        return self->handle(message, wParam, lParam);
    } catch (...) {
        ports::ShowCurrentError(self->dialogs_);
    }
    return 0;
}

LRESULT AppletWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd_, &paint);
        paintBackground(dc, paint.rcPaint);
        EndPaint(hwnd_, &paint);
        return 0;
    }
    case WM_LBUTTONDOWN:
        // A press on the uncovered background moves the window until the button is released.
        ReleaseCapture();
        SendMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
        return 0;
    case WM_CONTEXTMENU: {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (at.x == -1 && at.y == -1) {
            // The keyboard's way: the middle of the window.
            RECT all{};
            GetWindowRect(hwnd_, &all);
            at = {(all.left + all.right) / 2, (all.top + all.bottom) / 2};
        }
        openPopup(at);
        return 0;
    }
    case WM_COMMAND:
        commandArrived(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == static_cast<UINT_PTR>(ControlId(Control::PathDir)) && header->code == TVN_ITEMEXPANDINGW) {
            const auto* expanding = reinterpret_cast<const NMTREEVIEWW*>(lParam);
            if (expanding->action & TVE_EXPAND)
                loadFolder(expanding->itemNew.hItem);
        }
        return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        return controlColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_DPICHANGED:
        applyDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_CLOSE:
        // The close box, Alt+F4, the menu's exit and closeWindow all come here.
        if (!presenter_ || presenter_->closeRequested()) {
            ShowWindow(hwnd_, SW_HIDE);
            endApplication();
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT AppletWindow::controlColours(HDC dc, HWND control) {
    const auto found = colours_.find(control);
    const Colours look = found != colours_.end() ? found->second : Colours{RGB(0, 0, 0), kButtonFace};
    SetTextColor(dc, look.text);
    SetBkColor(dc, look.back);
    Brush& brush = brushes_[look.back];
    if (!brush)
        brush.reset(CreateSolidBrush(look.back));
    return reinterpret_cast<LRESULT>(brush.get());
}

void AppletWindow::paintBackground(HDC dc, const RECT& clip) {
    RECT all{};
    GetClientRect(hwnd_, &all);
    if (!presenter_) {
        FillSolid(dc, clip, RGB(144, 48, 96));
        return;
    }
    const applet::BackgroundFill& fill = presenter_->backgroundFill();
    if (fill.bitmapKind) {
        // Tiles anchored at the window's top-left corner, whatever part is repainted.
        Brush tiles(CreatePatternBrush(fillBitmap_.get()));
        SetBrushOrgEx(dc, 0, 0, nullptr);
        FillRect(dc, &clip, tiles.get());
        return;
    }
    const int height = all.bottom - all.top;
    for (int band = 0; band < applet::BackgroundFill::kBands; ++band) {
        const RECT rows{all.left, all.top + applet::BackgroundFill::bandTop(band, height), all.right,
                        all.top + applet::BackgroundFill::bandTop(band + 1, height)};
        RECT shown{};
        if (IntersectRect(&shown, &rows, &clip)) {
            const applet::Rgb colour = fill.bandColour(band);
            FillSolid(dc, shown, RGB(colour.red, colour.green, colour.blue));
        }
    }
}

void AppletWindow::openPopup(POINT screen) {
    if (!popupOpens_)
        return;
    SetForegroundWindow(hwnd_);
    // The chosen item comes back as WM_COMMAND, like any control's click.
    TrackPopupMenu(popup_, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd_, nullptr);
    PostMessageW(hwnd_, WM_NULL, 0, 0);
}

void AppletWindow::commandArrived(int id, int code, HWND from) {
    if (!presenter_)
        return;
    const int radio = RadioItemId(0);
    if (id >= radio && id < radio + 3) {
        if (code != BN_CLICKED)
            return;
        const int index = id - radio;
        if (index == radioIndex_)
            return;
        setItemIndex(Control::AsteroidRadioGroup, index);
        presenter_->controlActivated(Control::AsteroidRadioGroup);
        return;
    }
    const int first = ControlId(Control::MainForm), last = ControlId(Control::Exitapplet1);
    if (id < first || id > last)
        return;
    const auto control = static_cast<Control>(id - first);
    if (control == Control::CometFloppyCheck || control == Control::SatelliteFloppyCheck ||
        control == Control::AsteroidFloppyCheck) {
        if (code != BN_CLICKED)
            return;
        // The box turns over, then its handler runs.
        setChecked(control, !isChecked(control));
        presenter_->controlActivated(control);
        return;
    }
    if (IsMenuItem(control) && !isEnabled(control))
        return;  // a disabled item does nothing, however it is asked for
    if (from && !IsMenuItem(control) && code != BN_CLICKED)
        return;  // an edit's or tree's notifications are not clicks
    if (HWND window = IsMenuItem(control) ? nullptr : controlWindow(control))
        if (!IsWindowVisible(window) || !IsWindowEnabled(window))
            return;  // what a click could not reach
    presenter_->controlActivated(control);
}

HWND AppletWindow::controlWindow(Control control) const {
    if (control == Control::MainForm)
        return hwnd_;
    const auto found = controls_.find(control);
    return found != controls_.end() ? found->second : nullptr;
}

void AppletWindow::setEnabled(Control control, bool enabled) {
    if (control == Control::PopupMenu1) {
        popupOpens_ = enabled;
        return;
    }
    if (control == Control::ChangeGradientcolour1) {
        EnableMenuItem(popup_, 2, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
        return;
    }
    if (IsMenuItem(control)) {
        EnableMenuItem(popup_, static_cast<UINT>(ControlId(control)), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
        return;
    }
    if (control == Control::AsteroidRadioGroup)
        for (HWND item : radioItems_)
            EnableWindow(item, enabled);
    if (HWND window = controlWindow(control))
        EnableWindow(window, enabled);
}

bool AppletWindow::isEnabled(Control control) const {
    if (control == Control::PopupMenu1)
        return popupOpens_;
    if (IsMenuItem(control)) {
        const UINT state = control == Control::ChangeGradientcolour1
                               ? GetMenuState(popup_, 2, MF_BYPOSITION)
                               : GetMenuState(popup_, static_cast<UINT>(ControlId(control)), MF_BYCOMMAND);
        return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
    }
    HWND window = controlWindow(control);
    return window && IsWindowEnabled(window);
}

void AppletWindow::showPanel(Control panel, bool visible) {
    HWND window = controlWindow(panel);
    if (!visible) {
        ShowWindow(window, SW_HIDE);
        return;
    }
    // Above the main controls; the download path panel under the catalogue panel where they meet.
    HWND above = panel == Control::FileConfigPanel ? controlWindow(Control::URLConfigPanel) : HWND_TOP;
    SetWindowPos(window, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

void AppletWindow::setVisible(Control control, bool visible) {
    if (control == Control::URLConfigPanel || control == Control::FileConfigPanel) {
        showPanel(control, visible);
        return;
    }
    if (control == Control::AsteroidRadioGroup)
        for (HWND item : radioItems_)
            ShowWindow(item, visible ? SW_SHOWNA : SW_HIDE);
    if (HWND window = controlWindow(control))
        ShowWindow(window, visible ? SW_SHOWNA : SW_HIDE);
}

void AppletWindow::setText(Control control, const std::string& text) {
    if (HWND window = controlWindow(control))
        SetWindowTextW(window, Wide(text).c_str());
}

std::string AppletWindow::text(Control control) const {
    HWND window = controlWindow(control);
    if (!window)
        return {};
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

bool AppletWindow::isChecked(Control control) const {
    HWND window = controlWindow(control);
    return window && SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void AppletWindow::setChecked(Control control, bool checked) {
    if (HWND window = controlWindow(control))
        SendMessageW(window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int AppletWindow::itemIndex(Control control) const {
    return control == Control::AsteroidRadioGroup ? radioIndex_ : -1;
}

void AppletWindow::setItemIndex(Control control, int index) {
    if (control != Control::AsteroidRadioGroup || index < 0 || index >= static_cast<int>(radioItems_.size()))
        return;
    radioIndex_ = index;
    for (int i = 0; i < static_cast<int>(radioItems_.size()); ++i)
        SendMessageW(radioItems_[static_cast<std::size_t>(i)], BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
}

void AppletWindow::setProgressRange(std::int32_t maximum, bool fullAtEndWhenUnknown) {
    progress_.setMaximum(maximum, fullAtEndWhenUnknown);
    SendMessageW(controlWindow(Control::ProgressBar1), PBM_SETPOS, static_cast<WPARAM>(progress_.shown() * 10000), 0);
}

void AppletWindow::setProgressPosition(std::int32_t position) {
    progress_.setPosition(position);
    // Painted with the next round of events: a position costs no drawing of its own.
    SendMessageW(controlWindow(Control::ProgressBar1), PBM_SETPOS, static_cast<WPARAM>(progress_.shown() * 10000), 0);
}

void AppletWindow::showProgressEnd() {
    progress_.end();
    HWND bar = controlWindow(Control::ProgressBar1);
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(progress_.shown() * 10000), 0);
    UpdateWindow(bar);
}

void AppletWindow::repaintBackground() { InvalidateRect(hwnd_, nullptr, FALSE); }

void AppletWindow::loadFillBitmap(const std::string& fileName) {
    fillBitmap_ = ReadFillBitmap(fileName);
}

void AppletWindow::showAboutBox() {
    ShowAboutBox(hwnd_, [this] {
        if (presenter_)
            presenter_->guarded([this] { presenter_->LMDAboutDlg1CustomClick(); });
    });
}

void AppletWindow::showFurtherInfo() {
    if (furtherInfo_)
        furtherInfo_->showModal(GetActiveWindow() ? GetActiveWindow() : hwnd_);
}

std::optional<settings::Colour> AppletWindow::chooseColour(settings::Colour initial) {
    static COLORREF custom[16] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
    CHOOSECOLORW chooser{};
    chooser.lStructSize = sizeof(chooser);
    chooser.hwndOwner = hwnd_;
    chooser.rgbResult = static_cast<COLORREF>(initial);  // both are 0x00BBGGRR
    chooser.lpCustColors = custom;
    // The basic form: no part for defining custom colours.
    chooser.Flags = CC_RGBINIT | (basicColoursOnly_ ? CC_PREVENTFULLOPEN : 0);
    if (!ChooseColorW(&chooser))
        return std::nullopt;
    return static_cast<settings::Colour>(chooser.rgbResult & 0xFFFFFF);
}

void AppletWindow::processEvents() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // For the main loop, which ends the program.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (!IsDialogMessageW(hwnd_, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void AppletWindow::closeWindow() { SendMessageW(hwnd_, WM_CLOSE, 0, 0); }

void AppletWindow::minimiseWindow() { ShowWindow(hwnd_, SW_MINIMIZE); }

void AppletWindow::hideWindow() { ShowWindow(hwnd_, SW_HIDE); }

void AppletWindow::endApplication() {
    if (ended_)
        return;
    ended_ = true;
    PostQuitMessage(0);
}

}  // namespace orbitrove::winui
