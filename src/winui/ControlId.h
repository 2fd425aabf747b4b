#pragma once
// A control's id in the window's WM_COMMAND messages and menu, by its name: what the window
// answers to and what a driver posts.
#include "applet/Control.h"

namespace orbitrove::winui {

constexpr int ControlId(applet::Control control) { return 100 + static_cast<int>(control); }
// The asteroid type's three radio items.
constexpr int RadioItemId(int index) { return ControlId(applet::Control::AsteroidRadioGroup) + 1000 + index; }

}  // namespace orbitrove::winui
