/*
 * Renders arbitrary bytes for a terminal or as a quoted JSON string. Both public functions walk
 * the text one UTF-8 sequence at a time through DecodeUtf8 and escape control characters. They
 * differ on invalid bytes: PrintableText shows the byte's value, while JsonString puts in a
 * replacement character.
 */
#include "schedule/PrintSafe.h"

#include <cstdint>
#include <cstdio>

namespace orbitrove::schedule {

namespace {

// The length of the valid UTF-8 sequence at text[at] and its code point; 0 when the bytes
// there are no valid sequence (stray continuation, overlong form, surrogate, past U+10FFFF).
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // Comes before the loop, so a sequence cut off by the end of the text is not read past it.
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six low bits: C3 A9 starts as 0x03 and becomes 0xE9.
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // minimum is the smallest code point that needs this length, so C0 AF, which decodes to 0x2F,
    // is refused as overlong.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

std::string Hex(const char* format, unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t length = DecodeUtf8(text, at, code);
        if (length == 0) {
            out += Hex("\\x%02x", static_cast<unsigned char>(text[at]));
            // Skips a single byte, so a valid character right after a broken lead byte is still
            // decoded.
            ++at;
            continue;
        }
        // A C1 control in UTF-8 is two bytes; its code point is what a terminal acts on.
        if (IsControl(code))
            out += Hex("\\x%02x", static_cast<unsigned>(code));
        else
            out.append(text.substr(at, length));
        at += length;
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

}  // namespace orbitrove::schedule
