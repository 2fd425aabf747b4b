#pragma once
// The window's panels: a child window that paints its edge and face, lays its grouping frames
// under its controls and passes its controls' notifications and colour requests on to the
// top-level window, which owns every handler and every colour.
#include <windows.h>

#include <string>
#include <vector>

namespace orbitrove::winui {

enum class PanelEdge {
    BorderedRaised,  // a single dark line, then a raised bevel (the window's three panels)
    SunkenRaised,    // a lowered outer and a raised inner bevel (the panels under the commands)
    Configuration,   // a lowered then a raised line (the two configuration panels)
    Title,           // black, a bump edge, red text with a shadow; takes presses and right clicks
};

struct PanelLook {
    PanelEdge edge = PanelEdge::BorderedRaised;
    COLORREF face = RGB(212, 208, 200);
    // Etched frames painted under the controls, in 96-dpi panel coordinates.
    std::vector<RECT> frames;
    // Boxes with a lowered edge (the panels' sections), in 96-dpi panel coordinates.
    std::vector<RECT> sections;
    HFONT font = nullptr;  // the title's text
};

// id: the control's id, for the two configuration panels; 0 for the others.
HWND CreatePanel(HWND parent, const std::wstring& name, const RECT& place, const PanelLook& look, int id = 0);

}  // namespace orbitrove::winui
