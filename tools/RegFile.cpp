#include "RegFile.h"

#include <cstdio>
#include <optional>
#include <string_view>

namespace orbitrove::regtool {

using settings::NamedValue;
using settings::Value;
using settings::ValueType;

RegFormatError::RegFormatError(int line, const std::string& message)
    : InputError("line " + std::to_string(line) + ": " + message), line_(line) {}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view Trim(std::string_view s) {
    s = TrimLeft(s);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// 1 to maxDigits hexadecimal digits, the whole of s.
std::optional<std::uint32_t> ParseHex(std::string_view s, std::size_t maxDigits) {
    if (s.empty() || s.size() > maxDigits)
        return std::nullopt;
    std::uint32_t number = 0;
    for (char c : s) {
        int digit = HexDigit(c);
        if (digit < 0)
            return std::nullopt;
        number = number << 4 | static_cast<std::uint32_t>(digit);
    }
    return number;
}

bool IsTextType(ValueType type) {
    return type == ValueType::String || type == ValueType::ExpandString || type == ValueType::MultiString;
}

class Parser {
public:
    explicit Parser(const std::string& text) {
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines_.push_back(std::move(line));
            start = end + 1;
        }
    }

    std::vector<RegEntry> run() {
        std::string_view header = Trim(lines_[0]);
        if (header != kRegFileHeader) {
            if (header == "REGEDIT4")
                fail(1, "REGEDIT4 files are not supported; the first line must be \"" + std::string(kRegFileHeader) +
                            "\"");
            fail(1, "the first line must be \"" + std::string(kRegFileHeader) + "\"");
        }
        for (index_ = 1; index_ < lines_.size(); ++index_) {
            std::string_view line = TrimLeft(lines_[index_]);
            if (line.empty() || line.front() == ';')
                continue;
            if (line.front() == '[')
                keyLine(line);
            else if (line.front() == '@' || line.front() == '"')
                valueLine(line);
            else
                fail(lineNumber(), "expected a [KEY] line, a \"name\"= or @= value line, or a ';' comment");
        }
        return std::move(entries_);
    }

private:
    [[noreturn]] static void fail(int line, const std::string& message) { throw RegFormatError(line, message); }
    int lineNumber() const { return static_cast<int>(index_) + 1; }

    // Only blanks or a comment may follow the data.
    void expectEnd(std::string_view rest, const char* after) {
        rest = TrimLeft(rest);
        if (!rest.empty() && rest.front() != ';')
            fail(lineNumber(), "unexpected text after " + std::string(after) + ": \"" + std::string(rest) + "\"");
    }

    void keyLine(std::string_view line) {
        std::size_t close = line.rfind(']');
        if (close == std::string_view::npos)
            fail(lineNumber(), "a key line must end with ']'");
        expectEnd(line.substr(close + 1), "the key name");
        std::string_view inside = line.substr(1, close - 1);
        bool remove = !inside.empty() && inside.front() == '-';
        if (remove)
            inside.remove_prefix(1);
        KeyPath key;
        try {
            key = ParseKeyPath(std::string(inside));
            RefuseControlCharacters("key name", key.path);
        } catch (const InputError& error) {
            fail(lineNumber(), error.what());
        }
        if (remove && key.path.empty())
            fail(lineNumber(), "a root key cannot be deleted");
        RegEntry entry;
        entry.kind = remove ? RegEntry::Kind::DeleteKey : RegEntry::Kind::CreateKey;
        entry.key = key;
        entry.line = lineNumber();
        entries_.push_back(std::move(entry));
        key_ = key;
        keyDeleted_ = remove;
    }

    // A quoted string starting at s[0] == '"'; returns the text and leaves s after the closing quote.
    std::string quoted(std::string_view& s) {
        std::string text;
        for (std::size_t i = 1; i < s.size(); ++i) {
            char c = s[i];
            if (c == '"') {
                s.remove_prefix(i + 1);
                return text;
            }
            if (c == '\\') {
                if (++i == s.size())
                    break;
                switch (s[i]) {
                case '\\': text += '\\'; break;
                case '"': text += '"'; break;
                case 'n': text += '\n'; break;
                case 'r': text += '\r'; break;
                default: fail(lineNumber(), "unknown escape \"\\" + std::string(1, s[i]) + "\" in a quoted string");
                }
                continue;
            }
            text += c;
        }
        fail(lineNumber(), "a quoted string has no closing '\"' on its line");
    }

    void valueLine(std::string_view line) {
        int first = lineNumber();
        if (!key_)
            fail(first, "a value line comes before the first [KEY] line");
        if (keyDeleted_)
            fail(first, "a value line follows a [-KEY] line, which deletes its key");
        std::string name;
        if (line.front() == '@')
            line.remove_prefix(1);
        else
            name = quoted(line);
        try {
            RefuseControlCharacters("value name", name);
        } catch (const InputError& error) {
            fail(first, error.what());
        }
        line = TrimLeft(line);
        if (line.empty() || line.front() != '=')
            fail(first, "expected '=' after the value name");
        line = TrimLeft(line.substr(1));

        RegEntry entry;
        entry.key = *key_;
        entry.name = name;
        entry.line = first;
        entry.kind = RegEntry::Kind::SetValue;
        if (!line.empty() && line.front() == '-') {
            entry.kind = RegEntry::Kind::DeleteValue;
            expectEnd(line.substr(1), "'-'");
        } else if (!line.empty() && line.front() == '"') {
            std::string text = quoted(line);
            expectEnd(line, "the quoted string");
            entry.value.type = ValueType::String;
            entry.value.data.assign(text.begin(), text.end());
            entry.value.data.push_back(0);
        } else if (StartsWithNoCase(line, "dword:")) {
            line.remove_prefix(6);
            std::size_t end = 0;
            while (end < line.size() && HexDigit(line[end]) >= 0)
                ++end;
            auto number = ParseHex(line.substr(0, end), 8);
            if (!number)
                fail(first, "dword: needs 1 to 8 hexadecimal digits");
            expectEnd(line.substr(end), "the dword");
            entry.value.type = ValueType::Dword;
            for (int i = 0; i < 4; ++i)
                entry.value.data.push_back(static_cast<std::uint8_t>(*number >> (8 * i)));
        } else if (StartsWithNoCase(line, "hex")) {
            line.remove_prefix(3);
            ValueType type = ValueType::Binary;
            if (!line.empty() && line.front() == '(') {
                std::size_t close = line.find(')');
                auto number = close == std::string_view::npos ? std::nullopt : ParseHex(line.substr(1, close - 1), 8);
                if (!number)
                    fail(first, "hex(N): needs a type number of 1 to 8 hexadecimal digits");
                type = static_cast<ValueType>(*number);
                line.remove_prefix(close + 1);
            }
            if (line.empty() || line.front() != ':')
                fail(first, "expected ':' after hex");
            line.remove_prefix(1);
            entry.value.type = type;
            entry.value.data = hexBytes(line);
            if (IsTextType(type)) {
                auto text = Utf16LeToUtf8(entry.value.data);
                if (!text)
                    fail(first, "the hex(" + std::to_string(static_cast<unsigned>(type)) +
                                    ") bytes are not UTF-16LE text (odd count or unpaired surrogate)");
                entry.value.data.assign(text->begin(), text->end());
            }
        } else {
            fail(first, "expected a quoted string, dword:, hex:, hex(N): or - after '='");
        }
        entries_.push_back(std::move(entry));
    }

    // Comma-separated bytes of one or two hex digits; a trailing backslash continues them on the
    // next line (comment lines in between are skipped).
    Bytes hexBytes(std::string_view rest) {
        Bytes bytes;
        for (;;) {
            if (std::size_t comment = rest.find(';'); comment != std::string_view::npos)
                rest = rest.substr(0, comment);
            rest = Trim(rest);
            bool continued = !rest.empty() && rest.back() == '\\';
            if (continued)
                rest = Trim(rest.substr(0, rest.size() - 1));
            std::size_t start = 0;
            while (start < rest.size()) {
                std::size_t comma = rest.find(',', start);
                bool last = comma == std::string_view::npos;
                auto token = Trim(rest.substr(start, last ? std::string_view::npos : comma - start));
                auto byte = ParseHex(token, 2);
                if (!byte)
                    fail(lineNumber(), token.empty() ? std::string("a hex byte is missing between commas")
                                                     : "\"" + std::string(token) + "\" is not a hex byte");
                bytes.push_back(static_cast<std::uint8_t>(*byte));
                if (last)
                    break;
                start = comma + 1;  // a comma at the very end is allowed
            }
            if (!continued)
                return bytes;
            do {
                // The text after the file's last line end is an empty last line.
                ++index_;
                if (index_ >= lines_.size() || (index_ + 1 == lines_.size() && Trim(lines_[index_]).empty()))
                    fail(lineNumber() - 1, "the hex data continues past the end of the file");
                rest = TrimLeft(lines_[index_]);
            } while (!rest.empty() && rest.front() == ';');
            if (rest.empty())
                fail(lineNumber(), "the hex data continues on an empty line");
        }
    }

    std::vector<std::string> lines_;
    std::size_t index_ = 0;
    std::optional<KeyPath> key_;
    bool keyDeleted_ = false;
    std::vector<RegEntry> entries_;
};

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// A REG_SZ that a quoted string gives back byte for byte: valid UTF-8 ending with its only NUL.
bool QuotableString(const Bytes& data) {
    if (data.empty() || data.back() != 0)
        return false;
    std::string text(data.begin(), data.end() - 1);
    return text.find('\0') == std::string::npos && IsValidUtf8(text);
}

// Lines break after a comma once they reach this length, as regedit breaks them.
constexpr std::size_t kHexLineLength = 77;

std::size_t Utf16Length(const std::string& text) { return Utf8ToUtf16Le(text).size() / 2; }

std::string HexData(const std::string& head, const std::string& prefix, const Bytes& bytes) {
    std::string out = head + prefix;
    std::size_t column = Utf16Length(out);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        out += digits;
        if (i + 1 == bytes.size())
            break;
        out += ',';
        column += 3;
        if (column >= kHexLineLength) {
            out += "\\\n  ";
            column = 2;
        }
    }
    return out;
}

}  // namespace

std::vector<RegEntry> ParseRegText(const std::string& text) { return Parser(text).run(); }

std::vector<RegEntry> ParseRegFile(const Bytes& bytes) { return ParseRegText(DecodeTextFile(bytes)); }

std::string FormatRegValue(const NamedValue& named, bool* lossy) {
    // A line break in a name would read back as a line of its own (the parser refuses them too).
    RefuseControlCharacters("value name", named.name);
    std::string head = named.name.empty() ? "@=" : "\"" + Escape(named.name) + "\"=";
    const Value& value = named.value;
    if (value.type == ValueType::String && QuotableString(value.data))
        return head + "\"" + Escape(std::string(value.data.begin(), value.data.end() - 1)) + "\"";
    if (value.type == ValueType::Dword && value.data.size() == 4) {
        char digits[16];
        std::uint32_t number = value.data[0] | value.data[1] << 8 | value.data[2] << 16 |
                               static_cast<std::uint32_t>(value.data[3]) << 24;
        std::snprintf(digits, sizeof digits, "dword:%08x", number);
        return head + digits;
    }
    if (value.type == ValueType::Binary)
        return HexData(head, "hex:", value.data);
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(value.type));
    if (IsTextType(value.type))
        return HexData(head, prefix, Utf8ToUtf16Le(std::string(value.data.begin(), value.data.end()), lossy));
    return HexData(head, prefix, value.data);
}

std::string FormatRegText(const std::vector<ExportedKey>& keys, std::vector<std::string>* lossyValues) {
    std::string out = std::string(kRegFileHeader) + "\n\n";
    for (const auto& key : keys) {
        RefuseControlCharacters("key name", key.fullName);
        out += "[" + key.fullName + "]\n";
        for (const auto& value : key.values) {
            bool lossy = false;
            out += FormatRegValue(value, &lossy) + "\n";
            if (lossy && lossyValues)
                lossyValues->push_back(key.fullName + "\\" + (value.name.empty() ? "(Default)" : value.name));
        }
        out += "\n";
    }
    return out;
}

}  // namespace orbitrove::regtool
