#include "winui/AboutBox.h"

#include <windows.h>

#include <commctrl.h>

#include <memory>

#include "winui/Gdi.h"
#include "winui/Modal.h"
#include "winui/WindowClass.h"

namespace orbitrove::winui {

namespace {

constexpr int kFurtherInfo = 10;
constexpr int kTitleHeight = 22;
constexpr int kWidth = 360;

struct AboutState {
    std::function<void()> furtherInfo;
    bool done = false;
    Scale scale;
    Font nameFont, textFont, captionFont;
    std::wstring caption = L"Info Orbitrove...";
};

std::wstring Grouped(unsigned long long value) {
    std::wstring digits = std::to_wstring(value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), L",");
    return digits;
}

std::wstring RegistryText(HKEY root, const wchar_t* key, const wchar_t* value) {
    wchar_t text[256] = {};
    DWORD size = sizeof(text);
    if (RegGetValueW(root, key, value, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return {};
    return text;
}

LRESULT CALLBACK AboutProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<AboutState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        break;
    case WM_COMMAND:
        if (!state)
            break;
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            state->done = true;
        else if (LOWORD(wParam) == kFurtherInfo && state->furtherInfo)
            state->furtherInfo();
        return 0;
    case WM_CLOSE:
        if (state)
            state->done = true;
        return 0;
    case WM_LBUTTONDOWN:
        // The gradient caption strip moves the box.
        if (state && HIWORD(lParam) < state->scale(kTitleHeight)) {
            ReleaseCapture();
            SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
        }
        return 0;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkMode(dc, TRANSPARENT);
        if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == 20)
            SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));  // the name, dark and sunken
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT all{};
        GetClientRect(hwnd, &all);
        FillRect(dc, &all, GetSysColorBrush(COLOR_3DFACE));
        DrawEdge(dc, &all, EDGE_RAISED, BF_RECT);
        if (state) {
            const int strip = state->scale(kTitleHeight);
            RECT bar{all.left + 2, all.top + 2, all.right - 2, all.top + 2 + strip};
            TRIVERTEX ends[2] = {{bar.left, bar.top, 0x0000, 0x0000, 0x8000, 0},
                                 {bar.right, bar.bottom, 0x1000, 0x8400, 0xD000, 0}};
            GRADIENT_RECT whole{0, 1};
            GradientFill(dc, ends, 2, &whole, 1, GRADIENT_FILL_RECT_H);
            const HGDIOBJ old = SelectObject(dc, state->captionFont.get());
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(255, 255, 255));
            RECT text{bar.left + state->scale(6), bar.top, bar.right, bar.bottom};
            DrawTextW(dc, state->caption.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            SelectObject(dc, old);
        }
        EndPaint(hwnd, &paint);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Outline rectangles growing from the box's centre to its place, about 120 ms in all.
void Explode(const RECT& target) {
    HDC screen = GetDC(nullptr);
    constexpr int kSteps = 8;
    const int cx = (target.left + target.right) / 2, cy = (target.top + target.bottom) / 2;
    for (int step = 1; step <= kSteps; ++step) {
        const int w = (target.right - target.left) * step / kSteps / 2;
        const int h = (target.bottom - target.top) * step / kSteps / 2;
        const RECT outline{cx - w, cy - h, cx + w, cy + h};
        DrawFocusRect(screen, &outline);
        Sleep(15);
        DrawFocusRect(screen, &outline);
    }
    ReleaseDC(nullptr, screen);
}

}  // namespace

std::vector<std::wstring> SystemInformation() {
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof(memory);
    GlobalMemoryStatusEx(&memory);
    const wchar_t* currentVersion = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    std::wstring product = RegistryText(HKEY_LOCAL_MACHINE, currentVersion, L"ProductName");
    if (product.empty())
        product = L"Windows";
    std::wstring build = RegistryText(HKEY_LOCAL_MACHINE, currentVersion, L"CurrentBuildNumber");
    std::wstring processor = RegistryText(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                                          L"ProcessorNameString");
    if (processor.empty())
        processor = L"x86_64";
    return {L"Available memory: " + Grouped(memory.ullAvailPhys / 1024) + L" KB",
            L"Platform: " + product + L" (" + (build.empty() ? L"unknown build" : L"build " + build) + L")",
            L"Processor: " + processor};
}

void ShowAboutBox(HWND owner, const std::function<void()>& furtherInfo) {
    static const wchar_t* const registered = RegisterWindowClass(L"LMDAboutDlg1", AboutProc);
    (void)registered;

    AboutState state;
    state.furtherInfo = furtherInfo;
    state.scale.dpi = GetDpiForWindow(owner);
    const Scale& s = state.scale;
    state.nameFont = MakeFont(s, 40, true);  // 30 points
    state.textFont = MakeFont(s, 11, false, L"MS Sans Serif");
    state.captionFont = MakeFont(s, 11, true, L"MS Sans Serif");

    // The lines top to bottom: name, version, description, notice, separator, system lines.
    struct Line {
        std::wstring text;
        int height;
        int id;
        bool left;
    };
    std::vector<Line> lines = {{L"Orbitrove", 48, 20, false},
                               {L"1.2", 16, 21, false},
                               {L"", 16, 22, false},
                               {L"\r\nWritten by the Orbitrove developers.\r\nSkyMap Pro is a registered trademark of SkyMap Software.", 44, 23, false}};
    std::wstring system;
    for (const std::wstring& line : SystemInformation())
        system += (system.empty() ? L"" : L"\r\n") + line;
    const int top = kTitleHeight + 2 + 8;
    int y = top;
    for (const Line& line : lines)
        y += line.height;
    const int separatorY = y + 4;
    const int systemY = separatorY + 8;
    const int buttonsY = systemY + 44 + 8;
    const int height = buttonsY + 25 + 8;

    RECT ownerPlace{};
    GetWindowRect(owner, &ownerPlace);
    const int width = s(kWidth), tall = s(height);
    const RECT place{(ownerPlace.left + ownerPlace.right - width) / 2, (ownerPlace.top + ownerPlace.bottom - tall) / 2,
                     0, 0};
    HWND box = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, L"LMDAboutDlg1", state.caption.c_str(),
                               WS_POPUP | WS_CLIPCHILDREN, place.left, place.top, width, tall, owner, nullptr,
                               GetModuleHandleW(nullptr), &state);
    if (!box)
        return;
    auto child = [&](const wchar_t* windowClass, const std::wstring& text, DWORD style, int id, const RECT& logical,
                     HFONT font) {
        const RECT at = s.rect(logical);
        HWND made = CreateWindowExW(0, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, at.left, at.top,
                                    at.right - at.left, at.bottom - at.top, box,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
        SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return made;
    };
    y = top;
    for (const Line& line : lines) {
        child(WC_STATICW, line.text, SS_CENTER | SS_NOPREFIX, line.id, Place(16, y, kWidth - 32, line.height),
              line.id == 20 ? state.nameFont.get() : state.textFont.get());
        y += line.height;
    }
    child(WC_STATICW, L"", SS_ETCHEDHORZ, 24, Place(16, separatorY, kWidth - 32, 2), state.textFont.get());
    child(WC_STATICW, system, SS_LEFT | SS_NOPREFIX, 25, Place(16, systemY, kWidth - 32, 44), state.textFont.get());
    child(WC_BUTTONW, L"further info", BS_PUSHBUTTON | WS_TABSTOP, kFurtherInfo,
          Place(kWidth - 16 - 75 - 8 - 75, buttonsY, 75, 25), state.textFont.get());
    // OK: the default and the cancel button, so Enter and Esc close the box.
    HWND ok = child(WC_BUTTONW, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, Place(kWidth - 16 - 75, buttonsY, 75, 25),
                    state.textFont.get());
    RECT target{};
    GetWindowRect(box, &target);
    Explode(target);
    SetFocus(ok);
    RunModal(box, owner, state.done);
    DestroyWindow(box);
}

}  // namespace orbitrove::winui
