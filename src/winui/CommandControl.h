#pragma once
// The window's owner-drawn commands: the hover commands (text that takes a colour under the
// mouse), the two caption buttons and the further-info window's links. A click, or a screen
// reader's default action, posts WM_COMMAND with the control's id to the top-level window. Each
// answers WM_GETOBJECT with its own accessible object, so assistive tools read its name, role
// and state and can press it.
#include <windows.h>

#include <string>

namespace orbitrove::winui {

enum class CommandStyle {
    Hover,          // text, black; the hover colour under the mouse; grey when disabled
    CloseGlyph,     // push-button face with a dark-red cross
    MinimiseGlyph,  // push-button face with a teal arrow pointing down
    Link,           // blue text, hand cursor; target handed to the shell by the window
};

struct CommandLook {
    CommandStyle style = CommandStyle::Hover;
    COLORREF hoverColour = RGB(255, 255, 0);
    COLORREF background = RGB(212, 208, 200);
    HFONT font = nullptr;  // the text's; set again with WM_SETFONT
    std::wstring accessibleName;  // empty: the text
};

// Registers the window class once per process.
const wchar_t* CommandClassName();

// Creates the control; its text is the window text.
HWND CreateCommand(HWND parent, int id, const std::wstring& text, const RECT& place, const CommandLook& look);

// The link's blink: the text colour to draw instead of blue, or CLR_INVALID for blue.
void SetCommandTextColour(HWND command, COLORREF colour);

}  // namespace orbitrove::winui
