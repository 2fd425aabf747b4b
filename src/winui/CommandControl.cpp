/*
 * Implements one window class whose procedure drives every style of command. CommandProc allocates
 * a CommandState in WM_NCCREATE from the look that CreateCommand passes, keeps it behind the
 * window's user data, and frees it in WM_NCDESTROY; StateOf gives null outside that span, so users
 * of the state test for it. Mouse, capture and enable messages change the state and invalidate the
 * window, and Paint later draws from it. A mouse release and the accessible object's default
 * action meet in Activate, which posts the command.
 */
#include "winui/CommandControl.h"

#include <oleacc.h>
#include <windowsx.h>

#include <memory>

#include "winui/Gdi.h"
#include "winui/WindowClass.h"

namespace orbitrove::winui {

namespace {

// Lives on the heap, one per window. pressed lasts from button-down until button-up, loss of
// capture or disabling; a glyph's face is drawn pushed while both flags are set. CLR_INVALID in
// textColour means no override.
struct CommandState {
    CommandLook look;
    bool hovered = false;
    bool pressed = false;
    COLORREF textColour = CLR_INVALID;
};

// Null before WM_NCCREATE has stored the pointer and after WM_NCDESTROY has cleared it.
CommandState* StateOf(HWND hwnd) { return reinterpret_cast<CommandState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// GetWindowTextW writes a terminator, hence the extra character; the second resize trims to what
// was really copied, as the reported length may be too large. "Save" gives a buffer of 5 and a
// result of 4.
std::wstring TextOf(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// What a click does: a visible, enabled command tells its window. Posted, so the mouse's (or
// the assistive tool's) call returns before a long command runs.
void Activate(HWND hwnd) {
    // A hidden or disabled command drops the click without telling anyone.
    if (!IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd))
        return;
    // GA_ROOT climbs past any windows in between, so the message reaches the top-level one. The
    // handle in lParam marks a control's notification; a menu's WM_COMMAND carries zero there.
    PostMessageW(GetAncestor(hwnd, GA_ROOT), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED),
                 reinterpret_cast<LPARAM>(hwnd));
}

// A command has no child elements, so CHILDID_SELF is the one child id the methods that check it
// accept.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The length is passed explicitly, and the receiver of the BSTR must free it.
BSTR ToBstr(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

// The accessible object of one command: name, role, state, place and its one action.
class CommandAccessible final : public IAccessible {
public:
    // Keeps the bare handle, not the state, so each query reads the window as it is at that
    // moment.
    explicit CommandAccessible(HWND hwnd) : hwnd_(hwnd) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all
        // three ids. The reference added here belongs to the caller.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because references_ is gone once the object has deleted
        // itself.
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch: assistive tools call IAccessible directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        // This object stands for the client area (OBJID_CLIENT), so its parent is the standard
        // object for the same handle's whole window, not the parent window's.
        return AccessibleObjectFromWindow(hwnd_, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                          reinterpret_cast<void**>(parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** child) override {
        *child = nullptr;
        return E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!IsSelf(child))
            return E_INVALIDARG;
        // The look's accessibleName wins; an empty one, or a state already freed, falls back to
        // the window text.
        const CommandState* state = StateOf(hwnd_);
        *name = ToBstr(state && !state->look.accessibleName.empty() ? state->look.accessibleName : TextOf(hwnd_));
        return S_OK;
    }
    // S_FALSE with a null result tells the tool that the property does not exist, as opposed to a
    // failed call. Description, help and shortcut answer the same way.
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* value) override {
        *value = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* description) override {
        *description = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!IsSelf(child))
            return E_INVALIDARG;
        const CommandState* state = StateOf(hwnd_);
        role->vt = VT_I4;
        // With the state gone the role falls back to push button.
        role->lVal = state && state->look.style == CommandStyle::Link ? ROLE_SYSTEM_LINK : ROLE_SYSTEM_PUSHBUTTON;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* result) override {
        if (!IsSelf(child))
            return E_INVALIDARG;
        // The bits add up: a disabled link reports UNAVAILABLE together with LINKED. Zero means a
        // plain, enabled, visible command.
        long state = 0;
        if (!IsWindowEnabled(hwnd_))
            state |= STATE_SYSTEM_UNAVAILABLE;
        if (!IsWindowVisible(hwnd_))
            state |= STATE_SYSTEM_INVISIBLE;
        if (const CommandState* own = StateOf(hwnd_)) {
            if (own->hovered)
                state |= STATE_SYSTEM_HOTTRACKED;
            if (own->pressed)
                state |= STATE_SYSTEM_PRESSED;
            if (own->look.style == CommandStyle::Link)
                state |= STATE_SYSTEM_LINKED;
        }
        result->vt = VT_I4;
        result->lVal = state;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override {
        *help = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long*) override {
        *file = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override {
        *shortcut = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        focus->vt = VT_EMPTY;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        selection->vt = VT_EMPTY;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (!IsSelf(child))
            return E_INVALIDARG;
        const CommandState* state = StateOf(hwnd_);
        *action = SysAllocString(state && state->look.style == CommandStyle::Link ? L"Jump" : L"Press");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        if (!IsSelf(child))
            return E_INVALIDARG;
        // Screen coordinates, as IAccessible expects, with the edges turned into a size: left 40
        // and right 120 give a width of 80.
        RECT place{};
        GetWindowRect(hwnd_, &place);
        *left = place.left;
        *top = place.top;
        *width = place.right - place.left;
        *height = place.bottom - place.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT* end) override {
        end->vt = VT_EMPTY;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        RECT place{};
        GetWindowRect(hwnd_, &place);
        // PtInRect leaves out the right and bottom edges, so adjoining controls do not both claim
        // a point.
        if (!PtInRect(&place, POINT{x, y})) {
            child->vt = VT_EMPTY;
            return S_FALSE;
        }
        child->vt = VT_I4;
        child->lVal = CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (!IsSelf(child))
            return E_INVALIDARG;
        // The same test as in Activate, repeated so that the tool gets an error instead of S_OK
        // for a press that would be dropped. S_OK means the command was posted, not that it has
        // run.
        if (!IsWindowVisible(hwnd_) || !IsWindowEnabled(hwnd_))
            return DISP_E_MEMBERNOTFOUND;
        Activate(hwnd_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    HWND hwnd_;
    // Starts at one for the creator, which must call Release once it has handed the object on.
    LONG references_ = 1;
};

// unit is the window's dpi, and sizes are given for 96. At 144 the square is 24 pixels, the
// strokes run from 6 to 18 within it, and the pen is (432 + 48) / 96 = 5 wide; the added 48 rounds
// 4.5 up.
void DrawCross(HDC dc, const RECT& box, bool enabled, int unit) {
    const int side = 16 * unit / 96;
    const int left = (box.left + box.right - side) / 2, top = (box.top + box.bottom - side) / 2;
    GdiObject<HPEN> pen(CreatePen(PS_SOLID, (3 * unit + 48) / 96, enabled ? RGB(128, 0, 0) : kShadow));
    const HGDIOBJ old = SelectObject(dc, pen.get());
    const int a = 4 * unit / 96, b = 12 * unit / 96;
    MoveToEx(dc, left + a, top + a, nullptr);
    LineTo(dc, left + b, top + b);
    MoveToEx(dc, left + b, top + a, nullptr);
    LineTo(dc, left + a, top + b);
    // The old pen goes back before the new one is destroyed at the end of the scope, since GDI
    // does not delete a pen still selected into a DC.
    SelectObject(dc, old);
}

void DrawDownArrow(HDC dc, const RECT& box, bool enabled, int unit) {
    const int side = 16 * unit / 96;
    const int left = (box.left + box.right - side) / 2, top = (box.top + box.bottom - side) / 2;
    // Maps a point on a 16 by 16 grid to the centred, scaled square. At 144 dpi (14, 7) lands 21
    // across and 10 down, fractions being cut off.
    auto at = [&](int x, int y) { return POINT{left + x * unit / 96, top + y * unit / 96}; };
    // A shaft above a wide head.
    const POINT arrow[] = {at(5, 1), at(10, 1), at(10, 7), at(14, 7), at(8, 14), at(1, 7), at(5, 7)};
    Brush fill(CreateSolidBrush(enabled ? RGB(0, 128, 128) : kShadow));
    GdiObject<HPEN> outline(CreatePen(PS_SOLID, 1, enabled ? RGB(0, 0, 0) : kShadow));
    const HGDIOBJ oldBrush = SelectObject(dc, fill.get());
    const HGDIOBJ oldPen = SelectObject(dc, outline.get());
    // Polygon joins the last point to the first itself, so the seven corners need no repeat.
    Polygon(dc, arrow, 7);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

// The glyph styles draw a button face with a symbol and return early; the text styles fill the
// background and draw the window text.
void Paint(HWND hwnd, HDC dc, const CommandState& state) {
    RECT all{};
    GetClientRect(hwnd, &all);
    const bool enabled = IsWindowEnabled(hwnd);
    const CommandStyle style = state.look.style;
    if (style == CommandStyle::CloseGlyph || style == CommandStyle::MinimiseGlyph) {
        RECT face = all;
        DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (state.pressed && state.hovered ? DFCS_PUSHED : 0));
        const int unit = static_cast<int>(GetDpiForWindow(hwnd));
        if (style == CommandStyle::CloseGlyph)
            DrawCross(dc, all, enabled, unit);
        else
            DrawDownArrow(dc, all, enabled, unit);
        return;
    }
    // Must cover the whole client area, because WM_ERASEBKGND paints nothing.
    FillSolid(dc, all, state.look.background);
    COLORREF colour = RGB(0, 0, 0);
    if (style == CommandStyle::Link)
        colour = state.textColour != CLR_INVALID ? state.textColour : RGB(0, 0, 255);
    else if (state.hovered)
        colour = state.look.hoverColour;
    // Tested last so that grey overrides both the hover colour and a link's own colour.
    if (!enabled)
        colour = kShadow;
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    // The font is borrowed: nothing here deletes it, so its owner must keep it alive while the
    // control can still paint.
    const HGDIOBJ old = SelectObject(dc, state.look.font);
    const std::wstring text = TextOf(hwnd);
    // DT_NOPREFIX draws an ampersand as itself instead of underlining the next letter.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &all, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
}

LRESULT CALLBACK CommandProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CommandState* state = StateOf(hwnd);
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // lpCreateParams must point to a CommandLook. It is copied, so the caller's look need not
        // outlive CreateCommand. The message then goes on to DefWindowProcW, whose result lets the
        // creation continue.
        auto* own = new CommandState{*static_cast<const CommandLook*>(create->lpCreateParams)};
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(own));
        break;
    }
    case WM_NCDESTROY:
        delete state;
        // Cleared so that accessible objects still held by a tool, and later messages, find null
        // instead of freed memory.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
    case WM_SETFONT:
        if (state) {
            state->look.font = reinterpret_cast<HFONT>(wParam);
            // The low word of lParam is the sender's redraw flag.
            if (LOWORD(lParam))
                InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return state ? reinterpret_cast<LRESULT>(state->look.font) : 0;
    case WM_SETTEXT: {
        // The default procedure stores the text, so it runs before the repaint is requested.
        const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return result;
    }
    case WM_ERASEBKGND:
        // Claims the erase as done; Paint covers everything, and a separate erase would flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint and EndPaint run even without a state: they validate the update region, and
        // without them WM_PAINT would keep coming.
        HDC dc = BeginPaint(hwnd, &paint);
        if (state)
            Paint(hwnd, dc, *state);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ENABLE:
        // A disabled window gets no mouse input, so the leave or release that would reset these
        // flags may not arrive.
        if (state && !wParam)
            state->hovered = state->pressed = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETCURSOR:
        if (state && (state->look.style == CommandStyle::Hover || state->look.style == CommandStyle::Link)) {
            // Returning TRUE stops the default handling from setting the class cursor over the
            // hand.
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE:
        if (state && !state->hovered) {
            state->hovered = true;
            TRACKMOUSEEVENT track{};
            track.cbSize = sizeof(track);
            // TME_LEAVE asks for a single WM_MOUSELEAVE, so the request is made again whenever
            // hovered turns on.
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = hwnd;
            TrackMouseEvent(&track);
            InvalidateRect(hwnd, nullptr, TRUE);
        } else if (state && state->pressed) {
            RECT all{};
            GetClientRect(hwnd, &all);
            const bool inside = PtInRect(&all, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (inside != state->hovered) {
                state->hovered = inside;
                InvalidateRect(hwnd, nullptr, TRUE);
            }
        }
        return 0;
    case WM_MOUSELEAVE:
        // With the button held, the leave is passed over; WM_LBUTTONUP sets hovered from the point
        // of release.
        if (state && !state->pressed) {
            state->hovered = false;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_LBUTTONDOWN:
        if (state) {
            state->pressed = true;
            // Capture brings the button-up here even when the pointer has left the control.
            SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_LBUTTONUP:
        if (state && state->pressed) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler
            // then finds nothing pressed and does nothing.
            state->pressed = false;
            ReleaseCapture();
            RECT all{};
            GetClientRect(hwnd, &all);
            // The captured pointer may be left of or above the control, so the coordinates must be
            // read as signed: LOWORD would turn -5 into 65531. A release outside ends the press
            // without a click.
            const bool inside = PtInRect(&all, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            state->hovered = inside;
            InvalidateRect(hwnd, nullptr, TRUE);
            if (inside)
                Activate(hwnd);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Reached with pressed still set when capture goes elsewhere mid-press: the press is
        // cancelled and no command is posted.
        if (state && state->pressed) {
            state->pressed = false;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_GETOBJECT:
        if (static_cast<LONG>(lParam) == static_cast<LONG>(OBJID_CLIENT)) {
            auto* accessible = new CommandAccessible(hwnd);
            // The LRESULT holds its own reference on the object, so the creator's is dropped
            // straight after. Requests for other object ids go to the default procedure.
            const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, accessible);
            accessible->Release();
            return result;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

const wchar_t* CommandClassName() {
    // The static is initialised on the first call, so the class is registered before the first
    // window needs it.
    static const wchar_t* const name = RegisterWindowClass(L"OrbitroveCommand", CommandProc);
    return name;
}

HWND CreateCommand(HWND parent, int id, const std::wstring& text, const RECT& place, const CommandLook& look) {
    // For a child window the menu argument carries the control id, which Activate reads back with
    // GetDlgCtrlID. The const_cast just fits the parameter's type; WM_NCCREATE reads the look
    // without changing it.
    return CreateWindowExW(0, CommandClassName(), text.c_str(), WS_CHILD | WS_VISIBLE, place.left, place.top,
                           place.right - place.left, place.bottom - place.top, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                           const_cast<CommandLook*>(&look));
}

void SetCommandTextColour(HWND command, COLORREF colour) {
    // Any style stores the colour, but Paint uses it for links alone. A handle without a state is
    // ignored.
    if (CommandState* state = StateOf(command)) {
        state->textColour = colour;
        InvalidateRect(command, nullptr, TRUE);
    }
}

}  // namespace orbitrove::winui
