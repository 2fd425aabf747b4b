#include "winui/Gdi.h"

#include "text/windows/Utf16.h"

namespace orbitrove::winui {

std::wstring Wide(std::string_view text) {
    if (auto wide = text::WideFromUtf8(text))
        return *std::move(wide);
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view text) { return text::Utf8FromWide(text); }

Font MakeFont(const Scale& scale, int pixels, bool bold, const wchar_t* face, bool underline) {
    LOGFONTW font{};
    font.lfHeight = -scale(pixels);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfUnderline = underline ? TRUE : FALSE;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    return Font(CreateFontIndirectW(&font));
}

void FillSolid(HDC dc, const RECT& area, COLORREF colour) {
    const COLORREF old = SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

void DrawRing(HDC dc, const RECT& outer, COLORREF topLeft, COLORREF bottomRight) {
    const LONG right = outer.right - 1, bottom = outer.bottom - 1;
    FillSolid(dc, {outer.left, outer.top, right, outer.top + 1}, topLeft);
    FillSolid(dc, {outer.left, outer.top, outer.left + 1, bottom}, topLeft);
    FillSolid(dc, {outer.left, bottom, right + 1, bottom + 1}, bottomRight);
    FillSolid(dc, {right, outer.top, right + 1, bottom + 1}, bottomRight);
}

void DrawEtchedFrame(HDC dc, const RECT& area) {
    const RECT inner{area.left, area.top, area.right - 1, area.bottom - 1};
    const RECT shifted{inner.left + 1, inner.top + 1, inner.right + 1, inner.bottom + 1};
    DrawRing(dc, shifted, kHighlight, kHighlight);
    DrawRing(dc, inner, kShadow, kShadow);
}

}  // namespace orbitrove::winui
