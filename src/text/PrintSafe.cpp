#include "text/PrintSafe.h"

#include <algorithm>
#include <cstdio>

#include "text/Utf8.h"

namespace orbitrove::text {

namespace {

bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// Characters that change how the text around them is shown rather than showing themselves: the
// bidirectional marks, embeddings, overrides and isolates reorder what follows (a name can then
// read as another), and the line and paragraph separators break a line where none is seen.
bool IsLayoutControl(char32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x2028 && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

// What the printer never lets through as it is.
bool Neutralised(char32_t code) { return IsControl(code) || IsLayoutControl(code); }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string Hex(const char* format, unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Whether text[i] starts what PrintableText writes as an escape, or text that reads like one.
bool EscapedAt(std::string_view text, std::size_t i) {
    if (i >= text.size())
        return false;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
        char32_t code = 0;
        return DecodeUtf8(text, i, code) == 0 || Neutralised(code);
    }
    if (IsControl(c))
        return true;
    auto hexRun = [&](std::size_t from, std::size_t count) {
        if (from + count > text.size())
            return false;
        for (std::size_t k = from; k < from + count; ++k)
            if (!IsHexDigit(text[k]))
                return false;
        return true;
    };
    return (c == 'x' && hexRun(i + 1, 2)) || (c == 'u' && hexRun(i + 1, 4));
}

}  // namespace

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '\\') {
            // Doubled before an escape or what reads like one, so that "\\x41" never reads as "A".
            const std::size_t end = std::min(text.find_first_not_of('\\', at), text.size());
            out.append((end - at) * (EscapedAt(text, end) ? 2 : 1), '\\');
            at = end;
            continue;
        }
        char32_t code = 0;
        const std::size_t length = DecodeUtf8(text, at, code);
        if (length == 0) {  // not UTF-8: the byte itself
            out += Hex("\\x%02X", static_cast<unsigned char>(text[at]));
            ++at;
        } else if (code < 0x80 && IsControl(code)) {
            out += Hex("\\x%02X", static_cast<unsigned>(code));
            ++at;
        } else if (Neutralised(code)) {
            // A C1 control or a layout control is several bytes; its code point is what acts.
            out += Hex("\\u%04X", static_cast<unsigned>(code));
            at += length;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

std::string Excerpt(std::string_view text, std::size_t maxCharacters) {
    std::size_t at = 0;
    for (std::size_t shown = 0; at < text.size() && shown < maxCharacters; ++shown) {
        char32_t code = 0;
        const std::size_t length = DecodeUtf8(text, at, code);
        at += length == 0 ? 1 : length;  // a byte that is no UTF-8 counts as one character
    }
    if (at >= text.size())
        return std::string(text);
    return std::string(text.substr(0, at)) + "\xE2\x80\xA6";  // U+2026, the ellipsis
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t length = DecodeUtf8(text, at, code);
        if (length == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD, the replacement character
            ++at;
            continue;
        }
        switch (code) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (Neutralised(code))
                out += Hex("\\u%04x", static_cast<unsigned>(code));
            else
                out.append(text.substr(at, length));
        }
        at += length;
    }
    return out + "\"";
}

}  // namespace orbitrove::text
