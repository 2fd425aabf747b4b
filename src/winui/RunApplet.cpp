#include "winui/RunApplet.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "applet/AppletPresenter.h"
#include "ports/GuardedRun.h"
#include "settings/Stores.h"
#include "winui/AppletWindow.h"
#include "winui/FurtherInfoWindow.h"

namespace orbitrove::winui {

namespace {

int Run(int showCommand, download::BuiltinSettings builtins) {
    // The settings are the registry itself, HKCU\Software\Vantrell\Orbitrove, shared with the updater.
    const settings::StoreLocations locations = settings::StoreLocations::fromEnvironment();
    AppletWindow window;
    applet::AppletPresenter presenter(window, locations, std::move(builtins));
    window.attach(presenter);
    FurtherInfoWindow furtherInfo(window.handle());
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

int RunApplet(int showCommand, download::BuiltinSettings builtins) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);
    // The shell's link handlers expect a single-threaded apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    int result = 1;
    try {
        result = Run(showCommand, std::move(builtins));
    } catch (...) {
        // Nothing escapes unreported: the default error handler's box, without a window.
        MessageBoxes alone;
        ports::ShowCurrentError(alone);
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    return result;
}

}  // namespace orbitrove::winui
