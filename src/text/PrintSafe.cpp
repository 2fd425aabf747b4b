#include "text/PrintSafe.h"

#include <algorithm>
#include <cstdio>

#include "text/Utf8.h"

namespace orbitrove::text {

namespace {

bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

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
        return DecodeUtf8(text, i, code) == 0 || IsControl(code);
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
        } else if (IsControl(code)) {
            // A C1 control in UTF-8 is two bytes; its code point is what a terminal acts on.
            out += Hex("\\u%04X", static_cast<unsigned>(code));
            at += length;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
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
            if (IsControl(code))
                out += Hex("\\u%04x", static_cast<unsigned>(code));
            else
                out.append(text.substr(at, length));
        }
        at += length;
    }
    return out + "\"";
}

}  // namespace orbitrove::text
