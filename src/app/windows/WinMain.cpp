// orbitrove.exe: the applet's window on Windows. The presenter runs the start-up (its boxes come
// before the window is shown), then the window's message loop until the applet ends.
#include <windows.h>

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <exception>
#include <string>

#include "applet/AppletPresenter.h"
#include "ports/GuardedRun.h"
#include "settings/Stores.h"
#include "winui/AppletWindow.h"
#include "winui/FurtherInfoWindow.h"
#include "winui/Gdi.h"

namespace {

int RunApplet(int showCommand) {
    using namespace orbitrove;
    // The settings are the real registry, HKCU\Software\Vantrell\Orbitrove, shared with the updater.
    const settings::StoreLocations locations = settings::StoreLocations::fromEnvironment();
    winui::AppletWindow window;
    applet::AppletPresenter presenter(window, locations);
    window.attach(presenter);
    winui::FurtherInfoWindow furtherInfo(window.handle());
    window.setFurtherInfoWindow(&furtherInfo);

    presenter.start();
    window.show(showCommand);

    MSG message;
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        if (IsDialogMessageW(window.handle(), &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return got == 0 ? static_cast<int>(message.wParam) : 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);
    // The shell's link handlers expect a single-threaded apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    int result = 1;
    try {
        result = RunApplet(showCommand);
    } catch (...) {
        // Nothing escapes unreported: the default error handler's box, without a window.
        orbitrove::winui::MessageBoxes alone;
        orbitrove::ports::ShowCurrentError(alone);
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    return result;
}
