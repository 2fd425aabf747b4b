#pragma once
// Small GDI helpers of the window: owned handles, the 96-dpi layout scaled to the monitor, text
// in UTF-16, and the classic bevels drawn by hand so they look the same on every system.
#include <windows.h>

#include <string>
#include <string_view>

namespace orbitrove::winui {

// A GDI object deleted with its owner.
template <class Handle>
class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(Handle handle) : handle_(handle) {}
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    GdiObject(GdiObject&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    GdiObject& operator=(GdiObject&& other) noexcept {
        if (this != &other) {
            reset(other.handle_);
            other.handle_ = nullptr;
        }
        return *this;
    }
    ~GdiObject() { reset(); }
    void reset(Handle handle = nullptr) {
        if (handle_)
            DeleteObject(handle_);
        handle_ = handle;
    }
    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    Handle handle_ = nullptr;
};

using Font = GdiObject<HFONT>;
using Brush = GdiObject<HBRUSH>;
using Bitmap = GdiObject<HBITMAP>;

// The layout is given at 96 dpi; every place and font height is scaled to the monitor's dpi.
struct Scale {
    UINT dpi = USER_DEFAULT_SCREEN_DPI;
    int operator()(int logical) const { return MulDiv(logical, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); }
    RECT rect(const RECT& logical) const {
        return {(*this)(logical.left), (*this)(logical.top), (*this)(logical.right), (*this)(logical.bottom)};
    }
};

// A rectangle from left, top, width and height.
constexpr RECT Place(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

// UTF-8 to UTF-16 and back; bytes that are not UTF-8 become U+FFFD on the way in.
std::wstring Wide(std::string_view text);
std::string Narrow(std::wstring_view text);

// An Arial (or MS Sans Serif) font of this many pixels at 96 dpi.
Font MakeFont(const Scale& scale, int pixels, bool bold, const wchar_t* face = L"Arial", bool underline = false);

inline constexpr COLORREF kButtonFace = RGB(212, 208, 200);
inline constexpr COLORREF kHighlight = RGB(255, 255, 255);
inline constexpr COLORREF kShadow = RGB(128, 128, 128);

// One ring of a bevel just inside outer.
void DrawRing(HDC dc, const RECT& outer, COLORREF topLeft, COLORREF bottomRight);
void FillSolid(HDC dc, const RECT& area, COLORREF colour);
// An etched groove: a grey rectangle with a white one a pixel lower and to the right.
void DrawEtchedFrame(HDC dc, const RECT& area);

}  // namespace orbitrove::winui
