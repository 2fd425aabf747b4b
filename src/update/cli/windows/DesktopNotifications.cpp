#include "update/cli/windows/BalloonNotifications.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cwchar>

#include "text/windows/Utf16.h"

namespace orbitrove::update::cli {

namespace {

constexpr UINT kIconMessage = WM_APP + 1;
constexpr UINT kIconId = 1;
// Long enough to be read where the balloon stays on the screen; it goes earlier when clicked
// or when Windows moves it to the notification centre.
constexpr std::chrono::milliseconds kLinger{8000};

// Copies text into a fixed field of NOTIFYICONDATAW, cut with an ellipsis when it is too long.
template <std::size_t N>
void CopyField(wchar_t (&field)[N], const std::string& text) {
    std::wstring wide = text::WideFromUtf8(text).value_or(L"?");
    if (wide.size() >= N) {
        wide.resize(N - 2);
        wide += L'\x2026';
    }
    std::wmemcpy(field, wide.c_str(), wide.size() + 1);
}

// One balloon for what a run has to say: several notices become one under a count.
Notification Combined(const std::vector<Notification>& notices) {
    if (notices.size() == 1)
        return notices.front();
    Notification combined{"Orbitrove: " + std::to_string(notices.size()) + " catalogue notices", "", false};
    for (const Notification& notice : notices) {
        combined.body += (combined.body.empty() ? "" : "\n") + notice.summary;
        combined.urgent = combined.urgent || notice.urgent;
    }
    return combined;
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kIconMessage) {
        const UINT event = LOWORD(lParam);
        if (event == NIN_BALLOONTIMEOUT || event == NIN_BALLOONUSERCLICK || event == NIN_BALLOONHIDE)
            PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A hidden window of this process, which the notification area's icon belongs to.
class HiddenWindow {
public:
    HiddenWindow() {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = WindowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClass;
        registered_ = RegisterClassExW(&windowClass) != 0;
        if (registered_)
            window_ = CreateWindowExW(0, kClass, L"Orbitrove", 0, 0, 0, 0, 0, nullptr, nullptr,
                                      windowClass.hInstance, nullptr);
    }
    ~HiddenWindow() {
        if (window_)
            DestroyWindow(window_);
        if (registered_)
            UnregisterClassW(kClass, GetModuleHandleW(nullptr));
    }
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;
    HWND get() const { return window_; }

private:
    static constexpr const wchar_t* kClass = L"OrbitroveNotifications";
    bool registered_ = false;
    HWND window_ = nullptr;
};

// Waits for the balloon to go (its own timeout, a click, a close) or for linger to pass.
void WaitForBalloon(std::chrono::milliseconds linger) {
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(linger.count());
    for (ULONGLONG now = GetTickCount64(); now < until; now = GetTickCount64()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now), QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                return;
            DispatchMessageW(&message);
        }
    }
}

}  // namespace

bool ShowBalloons(const std::vector<Notification>& notices, std::chrono::milliseconds linger) {
    if (notices.empty())
        return true;
    // Without a taskbar (nobody logged on, a service's desktop) there is nowhere to show it.
    if (FindWindowW(L"Shell_TrayWnd", nullptr) == nullptr)
        return false;
    HiddenWindow window;
    if (!window.get())
        return false;
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = window.get();
    icon.uID = kIconId;
    icon.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    icon.uCallbackMessage = kIconMessage;
    // The program's own icon (its first icon resource), else Windows' generic one.
    icon.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    if (!icon.hIcon)
        icon.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
    CopyField(icon.szTip, "Orbitrove catalogue update");
    if (!Shell_NotifyIconW(NIM_ADD, &icon))
        return false;
    icon.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &icon);

    const Notification notice = Combined(notices);
    icon.uFlags = NIF_INFO;
    CopyField(icon.szInfoTitle, notice.summary);
    CopyField(icon.szInfo, notice.body.empty() ? notice.summary : notice.body);
    icon.dwInfoFlags = (notice.urgent ? NIIF_ERROR : NIIF_INFO) | NIIF_RESPECT_QUIET_TIME;
    const bool shown = Shell_NotifyIconW(NIM_MODIFY, &icon) != FALSE;
    if (shown)
        WaitForBalloon(linger);
    Shell_NotifyIconW(NIM_DELETE, &icon);
    return shown;
}

std::unique_ptr<NotificationSender> DesktopNotifications() {
    std::string pending;
    try {
        pending = PendingNoticesPath();
    } catch (const std::exception&) {
        // No folder for it: what cannot be shown now is not kept.
    }
    return PendingAwareNotifications([](const std::vector<Notification>& notices) { return ShowBalloons(notices, kLinger); },
                                     pending);
}

}  // namespace orbitrove::update::cli
