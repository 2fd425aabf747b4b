#include "winui/FurtherInfoWindow.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <stdexcept>

#include "winui/CommandControl.h"
#include "winui/Modal.h"
#include "winui/Panel.h"
#include "winui/WindowClass.h"

namespace orbitrove::winui {

namespace {

constexpr int kLinkId = 50;  // the four links: 50 to 53
constexpr int kHeadingId = 60;
constexpr int kCloseId = 70;
constexpr UINT_PTR kBlinkTimer = 1;
constexpr COLORREF kGreen = RGB(48, 152, 96);
constexpr COLORREF kOrange = RGB(255, 200, 0);
constexpr wchar_t kClass[] = L"TFormAbout2";

}  // namespace

FurtherInfoWindow::FurtherInfoWindow(HWND mainWindow, FurtherInfoLinks links)
    : mainWindow_(mainWindow), links_(std::move(links)) {
    static const wchar_t* const registered = RegisterWindowClass(kClass, WindowProc, GetSysColorBrush(COLOR_3DFACE));
    (void)registered;
    scale_.dpi = GetDpiForWindow(mainWindow);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const DWORD extended = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    // A fixed-size dialog frame around a client area of 373 x 423.
    RECT frame{0, 0, scale_(373), scale_(423)};
    AdjustWindowRectExForDpi(&frame, style, FALSE, extended, scale_.dpi);
    hwnd_ = CreateWindowExW(extended, kClass, L"Further Info", style, 0, 0, frame.right - frame.left,
                            frame.bottom - frame.top, mainWindow, nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd_)
        throw std::runtime_error("The further-info window could not be created");

    arial_ = MakeFont(scale_, 11, false);
    heading_ = MakeFont(scale_, 21, false);
    mail_ = MakeFont(scale_, 11, false, L"Arial", true);
    dialog_ = MakeFont(scale_, 11, false, L"MS Sans Serif");
    green_.reset(CreateSolidBrush(kGreen));
    orange_.reset(CreateSolidBrush(kOrange));

    PanelLook look;
    look.edge = PanelEdge::SunkenRaised;
    look.face = kGreen;
    const RECT panelPlace = scale_.rect(Place(9, 16, 353, 305));
    panel_ = CreatePanel(hwnd_, L"", panelPlace, look);

    auto text = [&](HWND parent, int id, const wchar_t* content, const RECT& logical, HFONT font, DWORD style) {
        const RECT at = scale_.rect(logical);
        HWND label = CreateWindowExW(0, WC_STATICW, content, WS_CHILD | WS_VISIBLE | SS_NOPREFIX | style, at.left, at.top,
                                     at.right - at.left, at.bottom - at.top, parent,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
        SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return label;
    };
    headingLabel_ = text(panel_, kHeadingId, L"Check out the following links", Place(43, 8, 267, 29), heading_.get(),
                          SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN);

    struct Link {
        const std::wstring* caption;
        std::wstring target;
        RECT place;
    };
    const std::wstring skymapCaption = L"SkyMap ...", celestrakCaption = L"Celestrak ...", mailCaption = L"Email me";
    const Link entries[4] = {{&skymapCaption, links_.skymap, Place(24, 56, 52, 16)},
                           {&links_.developmentToolCaption, links_.developmentTool, Place(24, 88, 122, 16)},
                           {&celestrakCaption, links_.celestrak, Place(24, 120, 59, 16)},
                           {&mailCaption, L"mailto:" + links_.maintainerMail, Place(24, 184, 43, 16)}};
    for (int i = 0; i < 4; ++i) {
        CommandLook linkLook;
        linkLook.style = CommandStyle::Link;
        linkLook.background = kGreen;
        linkLook.font = i == 3 ? mail_.get() : arial_.get();
        const auto index = static_cast<std::size_t>(i);
        // A caption wider than its place widens the link rather than cutting it.
        RECT place = entries[i].place;
        HDC dc = GetDC(hwnd_);
        const HGDIOBJ old = SelectObject(dc, linkLook.font);
        SIZE size{};
        GetTextExtentPoint32W(dc, entries[i].caption->c_str(), static_cast<int>(entries[i].caption->size()), &size);
        SelectObject(dc, old);
        ReleaseDC(hwnd_, dc);
        RECT scaled = scale_.rect(place);
        scaled.right = std::max(scaled.right, scaled.left + size.cx + 1);
        linkLabels_[index] = CreateCommand(panel_, kLinkId + i, *entries[i].caption, scaled, linkLook);
        targets_[index] = entries[i].target;
    }
    text(panel_, 0, L"the one and only", Place(77, 56, 80, 14), arial_.get(), SS_LEFT);
    text(panel_, 0, L"the best RAD tool around", Place(145, 88, 121, 14), arial_.get(), SS_LEFT);
    text(panel_, 0, L"a great source of satellite TLE's", Place(82, 120, 152, 14), arial_.get(), SS_LEFT);
    text(panel_, 0, L"Please send me an email if you use this applet.", Place(24, 200, 228, 18), arial_.get(), SS_LEFT);
    text(panel_, 0, L"Also send bug reports and any enhancements you may wish.", Place(24, 216, 302, 18), arial_.get(),
         SS_LEFT);
    text(panel_, 0, L"Thanks for reading, and clear skies! - the maintainer", Place(24, 240, 302, 18), arial_.get(),
         SS_LEFT);

    const RECT close = scale_.rect(Place(147, 376, 75, 25));
    HWND button = CreateWindowExW(0, WC_BUTTONW, L"Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                                  close.left, close.top, close.right - close.left, close.bottom - close.top, hwnd_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCloseId)), GetModuleHandleW(nullptr),
                                  nullptr);
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(arial_.get()), FALSE);
}

FurtherInfoWindow::~FurtherInfoWindow() {
    if (hwnd_)
        DestroyWindow(hwnd_);
}

void FurtherInfoWindow::showModal(HWND owner) {
    RECT main{}, own{};
    GetWindowRect(mainWindow_, &main);
    GetWindowRect(hwnd_, &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    SetWindowPos(hwnd_, HWND_TOP, (main.left + main.right - width) / 2, (main.top + main.bottom - height) / 2, 0, 0,
                 SWP_NOSIZE);
    // The mail link blinks in red while the window is shown.
    SetTimer(hwnd_, kBlinkTimer, 500, nullptr);
    done_ = false;
    RunModal(hwnd_, owner, done_);
    KillTimer(hwnd_, kBlinkTimer);
    blinkOn_ = false;
    SetCommandTextColour(linkLabels_[3], CLR_INVALID);
}

void FurtherInfoWindow::openLink(int index) {
    const auto at = static_cast<std::size_t>(index);
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(hwnd_, L"open", targets_[at].c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32)
        EnableWindow(linkLabels_[at], FALSE);
}

LRESULT CALLBACK FurtherInfoWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<FurtherInfoWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self || message == WM_NCCREATE)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        self->hwnd_ = nullptr;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return self->handle(message, wParam, lParam);
}

LRESULT FurtherInfoWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == kCloseId || id == IDCANCEL || id == IDOK)
            done_ = true;  // hidden, not destroyed
        else if (id >= kLinkId && id < kLinkId + 4)
            openLink(id - kLinkId);
        return 0;
    }
    case WM_CLOSE:
        done_ = true;
        return 0;
    case WM_TIMER:
        if (wParam == kBlinkTimer) {
            blinkOn_ = !blinkOn_;
            SetCommandTextColour(linkLabels_[3], blinkOn_ ? RGB(255, 0, 0) : CLR_INVALID);
        }
        return 0;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        const bool heading = reinterpret_cast<HWND>(lParam) == headingLabel_;
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, heading ? kOrange : kGreen);
        return reinterpret_cast<LRESULT>(heading ? orange_.get() : green_.get());
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace orbitrove::winui
