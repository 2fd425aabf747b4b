#include "winui/Panel.h"

#include <memory>

#include "winui/Gdi.h"
#include "winui/WindowClass.h"

namespace orbitrove::winui {

namespace {

PanelLook* LookOf(HWND hwnd) { return reinterpret_cast<PanelLook*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

RECT Scaled(HWND hwnd, const RECT& logical) { return Scale{GetDpiForWindow(hwnd)}.rect(logical); }

void PaintTitle(HWND hwnd, HDC dc, const RECT& all, const PanelLook& look) {
    FillSolid(dc, all, RGB(0, 0, 0));
    // A bump: a raised ring outside a lowered one, then a black inner border.
    DrawRing(dc, all, kHighlight, kShadow);
    const RECT inner{all.left + 1, all.top + 1, all.right - 1, all.bottom - 1};
    DrawRing(dc, inner, kShadow, kHighlight);
    const Scale scale{GetDpiForWindow(hwnd)};
    const int edge = scale(4);
    RECT text{all.left + edge, all.top + edge, all.right - edge, all.bottom - edge};
    std::wstring caption(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    caption.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, caption.data(), static_cast<int>(caption.size()))));
    const HGDIOBJ old = SelectObject(dc, look.font);
    SetBkMode(dc, TRANSPARENT);
    const int depth = scale(2);
    RECT shadow{text.left + depth, text.top + depth, text.right + depth, text.bottom + depth};
    const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    SetTextColor(dc, RGB(128, 0, 0));
    DrawTextW(dc, caption.c_str(), -1, &shadow, format);
    SetTextColor(dc, RGB(255, 0, 0));
    DrawTextW(dc, caption.c_str(), -1, &text, format);
    SelectObject(dc, old);
}

void Paint(HWND hwnd, HDC dc, const PanelLook& look) {
    RECT all{};
    GetClientRect(hwnd, &all);
    if (look.edge == PanelEdge::Title) {
        PaintTitle(hwnd, dc, all, look);
        return;
    }
    FillSolid(dc, all, look.face);
    const RECT inner{all.left + 1, all.top + 1, all.right - 1, all.bottom - 1};
    switch (look.edge) {
    case PanelEdge::BorderedRaised:
        DrawRing(dc, all, RGB(0, 0, 0), RGB(0, 0, 0));
        DrawRing(dc, inner, kHighlight, kShadow);
        break;
    case PanelEdge::SunkenRaised:
        DrawRing(dc, all, kShadow, kHighlight);
        DrawRing(dc, inner, kHighlight, kShadow);
        break;
    case PanelEdge::Configuration:
        DrawRing(dc, all, kShadow, kHighlight);
        DrawRing(dc, inner, kHighlight, kShadow);
        break;
    case PanelEdge::Title: break;
    }
    for (const RECT& frame : look.frames)
        DrawEtchedFrame(dc, Scaled(hwnd, frame));
    for (const RECT& section : look.sections) {
        const RECT box = Scaled(hwnd, section);
        DrawRing(dc, box, kShadow, kHighlight);
        DrawRing(dc, {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, kHighlight, kShadow);
    }
}

LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    PanelLook* look = LookOf(hwnd);
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(new PanelLook(*static_cast<const PanelLook*>(create->lpCreateParams))));
        break;
    }
    case WM_NCDESTROY:
        delete look;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
    case WM_SETFONT:
        if (look && look->edge == PanelEdge::Title) {
            look->font = reinterpret_cast<HFONT>(wParam);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        if (look)
            Paint(hwnd, dc, *look);
        EndPaint(hwnd, &paint);
        return 0;
    }
    // The controls' notifications and colours belong to the top-level window.
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        return SendMessageW(GetAncestor(hwnd, GA_ROOT), message, wParam, lParam);
    case WM_LBUTTONDOWN:
        return 0;  // a press on a panel does not move the window
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU:
        if (look && look->edge == PanelEdge::Title)
            return 0;  // the title opens no menu
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

const wchar_t* PanelClassName() {
    static const wchar_t* const name = RegisterWindowClass(L"OrbitrovePanel", PanelProc);
    return name;
}

}  // namespace

HWND CreatePanel(HWND parent, const std::wstring& name, const RECT& place, const PanelLook& look, int id) {
    return CreateWindowExW(WS_EX_CONTROLPARENT, PanelClassName(), name.c_str(),
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, place.left, place.top,
                           place.right - place.left, place.bottom - place.top, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                           const_cast<PanelLook*>(&look));
}

}  // namespace orbitrove::winui
