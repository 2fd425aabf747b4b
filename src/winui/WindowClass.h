#pragma once
// The program's own window classes, registered once each.
#include <windows.h>

namespace orbitrove::winui {

// Registers the class named name (the arrow cursor, this module's instance, procedure's messages,
// the given background and icon; none: painted and iconless) and gives back the name, for
// CreateWindowExW. Callers keep the result in a function-local static, so that it runs once.
// A registration that fails shows in the CreateWindowExW that follows.
const wchar_t* RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background = nullptr,
                                   HICON icon = nullptr);

}  // namespace orbitrove::winui
