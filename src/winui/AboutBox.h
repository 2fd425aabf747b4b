#pragma once
// The about box: built afresh each time, modal, centred on the main window; its "further info"
// button runs furtherInfo while the box waits.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace orbitrove::winui {

void ShowAboutBox(HWND owner, const std::function<void()>& furtherInfo);

// The system-information lines, read from the system.
std::vector<std::wstring> SystemInformation();

}  // namespace orbitrove::winui
