#include "RegText.h"

#include "text/Utf8.h"

namespace orbitrove::regtool {

using text::AppendUtf8;
using text::DecodeUtf8;

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUnit(Bytes& out, char16_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

}  // namespace

Bytes Utf8ToUtf16Le(const std::string& text, bool* lossy) {
    Bytes out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t length = DecodeUtf8(text, i, cp);
        if (length == 0) {
            cp = kReplacement;
            length = 1;
            if (lossy)
                *lossy = true;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            AppendUnit(out, static_cast<char16_t>(0xD800 + (cp >> 10)));
            AppendUnit(out, static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            AppendUnit(out, static_cast<char16_t>(cp));
        }
        i += length;
    }
    return out;
}

std::optional<std::string> Utf16LeToUtf8(const Bytes& bytes) {
    if (bytes.size() % 2)
        return std::nullopt;
    std::string out;
    out.reserve(bytes.size() / 2);
    auto unit = [&](std::size_t k) { return static_cast<char16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8)); };
    std::size_t count = bytes.size() / 2;
    for (std::size_t k = 0; k < count; ++k) {
        char32_t cp = unit(k);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (k + 1 == count || unit(k + 1) < 0xDC00 || unit(k + 1) > 0xDFFF)
                return std::nullopt;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(k + 1) - 0xDC00);
            ++k;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return std::nullopt;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

bool IsValidUtf8(const std::string& text) {
    char32_t cp = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = DecodeUtf8(text, i, cp);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string DecodeTextFile(const Bytes& bytes) {
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        throw EncodingError("UTF-16 big-endian text is not supported; save the file as UTF-16LE or UTF-8");
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        auto text = Utf16LeToUtf8(Bytes(bytes.begin() + 2, bytes.end()));
        if (!text)
            throw EncodingError("the file is not valid UTF-16LE text");
        return *text;
    }
    std::size_t start = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    std::string text(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
    if (!IsValidUtf8(text))
        throw EncodingError("the file is neither UTF-16LE with a byte-order mark nor valid UTF-8 text");
    return text;
}

Bytes EncodeRegFileText(const std::string& text) {
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    Bytes out{0xFF, 0xFE};
    Bytes body = Utf8ToUtf16Le(crlf);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace orbitrove::regtool
