#include "settings/posix/WineRegistryText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwctype>
#include <locale.h>
#include <stdexcept>

#include "settings/HexDigit.h"
#include "text/Utf8.h"

namespace orbitrove::settings {

namespace {

// A fault in one line of the text; the caller says which file and line.
class BadText : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Malformed(const std::string& what) { throw BadText(what); }

[[noreturn]] void MalformedAt(const std::string& source, std::size_t line, const std::string& what) {
    throw HiveError(source + " line " + std::to_string(line) + ": " + what);
}

locale_t Utf8Locale() {
    static locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

// What Wine writes as a type or a dword: one to eight hex digits.
unsigned long HexNumber(const std::string& digits, const char* what) {
    if (digits.empty() || digits.size() > 8)
        Malformed(std::string("bad ") + what + " '" + digits + "'");
    unsigned long number = 0;
    for (char c : digits) {
        if (HexDigit(c) < 0)
            Malformed(std::string("bad ") + what + " '" + digits + "'");
        number = number * 16 + static_cast<unsigned long>(HexDigit(c));
    }
    return number;
}

bool IsStringType(ValueType type) {
    return type == ValueType::String || type == ValueType::ExpandString || type == ValueType::MultiString;
}

// Reads a string with Wine's escapes from text[i] up to the unescaped terminator; i ends past it.
std::u16string Unescape(const std::string& text, std::size_t& i, char terminator) {
    std::u16string out;
    while (i < text.size() && text[i] != terminator) {
        if (text[i] != '\\') {
            char32_t cp = 0;
            std::size_t length = std::max<std::size_t>(text::DecodeUtf8(text, i, cp), 1);
            out += Utf8ToUtf16(std::string(text, i, length));
            i += length;
            continue;
        }
        if (++i == text.size())
            break;
        char c = text[i++];
        switch (c) {
        case 'a': out += u'\a'; break;
        case 'b': out += u'\b'; break;
        case 'e': out += char16_t(0x1b); break;
        case 'f': out += u'\f'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case 'v': out += u'\v'; break;
        case 'x': {
            unsigned unit = 0;
            for (int n = 0; n < 4 && i < text.size() && HexDigit(text[i]) >= 0; ++n)
                unit = unit * 16 + static_cast<unsigned>(HexDigit(text[i++]));
            out += static_cast<char16_t>(unit);
            break;
        }
        default:
            if (c >= '0' && c <= '7') {
                unsigned unit = static_cast<unsigned>(c - '0');
                for (int n = 0; n < 2 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++n)
                    unit = unit * 8 + static_cast<unsigned>(text[i++] - '0');
                out += static_cast<char16_t>(unit);
            } else {
                out += static_cast<char16_t>(static_cast<unsigned char>(c));
            }
        }
    }
    if (i == text.size())
        Malformed("a string has no end");
    ++i;
    return out;
}

// Wine's own escaping, read back by Unescape (and by Wine): quote and backslash, C escapes and
// octal for controls, four hex digits for everything past ASCII.
std::string Escape(const std::u16string& text, char quote, char quote2) {
    static const char escapes[33] = ".......abtnvfr.............e....";
    std::string out;
    char buffer[16];
    for (char16_t unit : text) {
        if (unit > 127) {
            std::snprintf(buffer, sizeof buffer, "\\x%04x", static_cast<unsigned>(unit));
            out += buffer;
        } else if (unit < 32) {
            if (escapes[unit] != '.') {
                out += '\\';
                out += escapes[unit];
            } else {
                std::snprintf(buffer, sizeof buffer, "\\%03o", static_cast<unsigned>(unit));
                out += buffer;
            }
        } else {
            if (unit == '\\' || unit == quote || unit == quote2)
                out += '\\';
            out += static_cast<char>(unit);
        }
    }
    return out;
}

std::vector<std::uint8_t> Utf16Bytes(const std::u16string& text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xff));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

// A value as our stores keep it: strings in UTF-8, from Wine's UTF-16 bytes. An odd last byte
// is no character and is left out, as the Windows registry's own reading does: kept raw, it
// would be taken for UTF-8 when the key is written again and garble the whole value.
Value FromWineBytes(ValueType type, std::vector<std::uint8_t> bytes) {
    if (!IsStringType(type))
        return {type, std::move(bytes)};
    bytes.resize(bytes.size() - bytes.size() % 2);
    std::u16string units;
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        units += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    std::string text = Utf16ToUtf8(units);
    return {type, {text.begin(), text.end()}};
}

std::vector<std::uint8_t> ParseHexBytes(const std::string& text, std::size_t i) {
    std::vector<std::uint8_t> bytes;
    while (i < text.size()) {
        char c = text[i];
        if (c == ',' || c == ' ' || c == '\t' || c == '\\' || c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        int high = HexDigit(c);
        int low = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        if (high < 0 || low < 0)
            Malformed("bad hex byte '" + text.substr(i, 2) + "'");
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        i += 2;
    }
    return bytes;
}

// One value line (continuations already joined): name and value.
NamedValue ParseValueLine(const std::string& line) {
    NamedValue named;
    std::size_t i = 0;
    if (line[0] == '@') {
        i = 1;
    } else {
        i = 1;
        named.name = Utf16ToUtf8(Unescape(line, i, '"'));
    }
    while (i < line.size() && line[i] == ' ')
        ++i;
    if (i == line.size() || line[i] != '=')
        Malformed("value without '='");
    ++i;
    while (i < line.size() && line[i] == ' ')
        ++i;
    std::string rest = line.substr(i);
    auto stringValue = [&](ValueType type, std::size_t open) {
        std::size_t at = open + 1;
        std::u16string units = Unescape(rest, at, '"');
        units += u'\0';
        std::string text = Utf16ToUtf8(units);
        named.value = {type, {text.begin(), text.end()}};
    };
    if (!rest.empty() && rest[0] == '"') {
        stringValue(ValueType::String, 0);
    } else if (rest.rfind("str(", 0) == 0) {
        std::size_t close = rest.find("):", 4);
        if (close == std::string::npos || close + 2 >= rest.size() || rest[close + 2] != '"')
            Malformed("bad str() value");
        stringValue(static_cast<ValueType>(HexNumber(rest.substr(4, close - 4), "value type")), close + 2);
    } else if (rest.rfind("dword:", 0) == 0) {
        // "dword:" itself is not blank, so end >= 5.
        std::size_t end = rest.find_last_not_of(" \t");
        unsigned long number = HexNumber(rest.substr(6, end - 5), "dword");
        named.value = {ValueType::Dword,
                       {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                        static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)}};
    } else if (rest.rfind("hex:", 0) == 0) {
        named.value = FromWineBytes(ValueType::Binary, ParseHexBytes(rest, 4));
    } else if (rest.rfind("hex(", 0) == 0) {
        std::size_t close = rest.find("):", 4);
        if (close == std::string::npos)
            Malformed("bad hex() value");
        auto type = static_cast<ValueType>(HexNumber(rest.substr(4, close - 4), "value type"));
        named.value = FromWineBytes(type, ParseHexBytes(rest, close + 2));
    } else {
        Malformed("unknown value form: " + rest.substr(0, 20));
    }
    return named;
}

std::string RenderValueLine(const NamedValue& named) {
    std::string line = named.name.empty() ? "@=" : "\"" + Escape(Utf8ToUtf16(named.name), '"', '"') + "\"=";
    const Value& value = named.value;
    if (IsStringType(value.type) && !value.data.empty() && value.data.back() == 0) {
        std::u16string units = Utf8ToUtf16(std::string(value.data.begin(), value.data.end() - 1));
        if (value.type != ValueType::String) {
            char prefix[16];
            std::snprintf(prefix, sizeof prefix, "str(%x):", static_cast<unsigned>(value.type));
            line += prefix;
        }
        return line + "\"" + Escape(units, '"', '"') + "\"";
    }
    if (value.type == ValueType::Dword && value.data.size() == 4) {
        char digits[24];
        std::snprintf(digits, sizeof digits, "dword:%08x",
                      static_cast<unsigned>(value.data[0] | value.data[1] << 8 | value.data[2] << 16 |
                                            static_cast<unsigned>(value.data[3]) << 24));
        return line + digits;
    }
    std::vector<std::uint8_t> bytes = value.data;
    if (IsStringType(value.type))
        bytes = Utf16Bytes(Utf8ToUtf16(std::string(value.data.begin(), value.data.end())));
    char prefix[16];
    if (value.type == ValueType::Binary)
        std::snprintf(prefix, sizeof prefix, "hex:");
    else
        std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(value.type));
    line += prefix;
    std::size_t column = line.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        line += digits;
        column += 2;
        if (i + 1 < bytes.size()) {
            line += ',';
            ++column;
            if (column > 76) {
                line += "\\\n  ";
                column = 2;
            }
        }
    }
    return line;
}

// A logical line and the number of lines before it in its block.
struct Line {
    std::string text;
    std::size_t offset = 0;
};

// Logical lines of a block: a line ending in a backslash goes on in the next one.
std::vector<Line> LogicalLines(const std::string& block) {
    std::vector<Line> lines;
    std::string current;
    std::size_t start = 0, physical = 0, first = 0;
    while (start < block.size()) {
        if (current.empty())
            first = physical;
        ++physical;
        std::size_t end = block.find('\n', start);
        if (end == std::string::npos)
            end = block.size();
        std::string line = block.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = end + 1;
        if (!current.empty()) {
            std::size_t first = line.find_first_not_of(" \t");
            line = first == std::string::npos ? std::string() : line.substr(first);
        }
        // Only hex data is split this way: a string value ends in its quote, a key line in digits.
        if (!line.empty() && line.back() == '\\') {
            current += line.substr(0, line.size() - 1);
            continue;
        }
        current += line;
        lines.push_back({std::move(current), first});
        current.clear();
    }
    if (!current.empty())
        lines.push_back({std::move(current), first});
    return lines;
}

std::u16string Folded(const std::string& name) { return WineNameKey(name); }

bool IsBelow(const std::u16string& foldedPath, const std::u16string& foldedParent) {
    if (foldedParent.empty())
        return !foldedPath.empty();
    return foldedPath.size() > foldedParent.size() && foldedPath.compare(0, foldedParent.size(), foldedParent) == 0 &&
           foldedPath[foldedParent.size()] == u'\\';
}

// Sets a value of a key, or adds it; sorted: in Wine's order, as Wine keeps a key's values.
void PutValue(std::vector<NamedValue>& values, const std::string& name, const Value& value, bool sorted) {
    std::u16string folded = Folded(name);
    for (NamedValue& named : values)
        if (Folded(named.name) == folded) {
            named.value = value;
            return;
        }
    values.push_back({name, value});
    if (sorted)
        std::stable_sort(values.begin(), values.end(),
                         [](const NamedValue& a, const NamedValue& b) { return Folded(a.name) < Folded(b.name); });
}

// The text ends its last line: what is added after it must start a line of its own.
std::string EndingLine(std::string text) {
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    return text;
}

// What Wine writes after a new key's name: its Unix time, then a line with its FILETIME
// (100 ns ticks since 1601).
std::pair<std::string, std::string> NowStamps() {
    using namespace std::chrono;
    auto since = system_clock::now().time_since_epoch();
    auto ticks = duration_cast<nanoseconds>(since).count() / 100 + 116444736000000000LL;
    char seconds[32], time[48];
    std::snprintf(seconds, sizeof seconds, " %lld", static_cast<long long>(duration_cast<std::chrono::seconds>(since).count()));
    std::snprintf(time, sizeof time, "#time=%llx", static_cast<unsigned long long>(ticks));
    return {seconds, time};
}

}  // namespace

std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t length = text::DecodeUtf8(text, i, cp);
        if (length == 0) {
            cp = 0xfffd;
            length = 1;
        }
        i += length;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xd800 | (cp >> 10));
            out += static_cast<char16_t>(0xdc00 | (cp & 0x3ff));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xd800 && cp < 0xdc00 && i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] < 0xe000)
            cp = 0x10000 + ((cp - 0xd800) << 10) + (text[++i] - 0xdc00);
        else if (cp >= 0xd800 && cp < 0xe000)
            cp = 0xfffd;
        text::AppendUtf8(out, cp);
    }
    return out;
}

namespace {

// The line numbers of a text's lines as they are cut off one block after the other.
class LineCounter {
public:
    explicit LineCounter(const std::string& text) : text_(text) {}
    // The number of the line that starts at offset, offsets asked in rising order.
    std::size_t at(std::size_t offset) {
        line_ += static_cast<std::size_t>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(done_),
                                                     text_.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
        done_ = offset;
        return line_;
    }

private:
    const std::string& text_;
    std::size_t done_ = 0;
    std::size_t line_ = 1;
};

}  // namespace

namespace {

// What a rewritten key line keeps of the text after its name: Wine's " <seconds>" and nothing
// else, since other text there (a damaged file's) could end in a backslash and join the key's
// first value onto that line when the file is read again.
std::string TimestampOf(const std::string& header) {
    std::size_t at = header.find_first_not_of(' ');
    if (at == std::string::npos || at == 0)
        return "";
    std::size_t end = at;
    while (end < header.size() && header[end] >= '0' && header[end] <= '9')
        ++end;
    return end == at ? "" : " " + header.substr(at, end - at);
}

}  // namespace

WineRegistryText WineRegistryText::ParseNative(const std::string& text, const std::string& source) {
    if (text.rfind("WINE REGISTRY Version 2", 0) != 0)
        throw HiveError(source + ": not a WINE REGISTRY Version 2 file");
    WineRegistryText file;
    file.source_ = source;
    LineCounter lines(text);
    std::size_t at = text.find("\n[");
    file.header_ = EndingLine(text.substr(0, at == std::string::npos ? text.size() : at + 1));
    while (at != std::string::npos) {
        std::size_t start = at + 1;
        at = text.find("\n[", start);
        Key key;
        key.line = lines.at(start);
        // A file cut after its last value still ends that value's line: a key added later must
        // not run on from it.
        key.raw = EndingLine(text.substr(start, (at == std::string::npos ? text.size() : at + 1) - start));
        try {
            // Escaped like a string, so the doubled separators of the file read as single ones.
            std::size_t i = 1;
            key.path = Utf16ToUtf8(Unescape(key.raw, i, ']'));
            key.header = key.raw.substr(i, key.raw.find('\n') - i);
        } catch (const BadText& error) {
            MalformedAt(source, key.line, error.what());
        }
        // Wine reads a second block of a key into the same key; so do we, instead of losing the first.
        if (Key* existing = file.find(key.path))
            file.merge(*existing, std::move(key));
        else
            file.add(key.path) = std::move(key);
    }
    return file;
}

WineRegistryText WineRegistryText::ParseExport(const std::string& text, const std::string& rootPrefix,
                                               const std::string& source) {
    WineRegistryText file;
    file.native_ = false;
    file.source_ = source;
    Key* key = nullptr;
    for (const Line& logical : LogicalLines(text)) {
        const std::string& line = logical.text;
        const std::size_t number = logical.offset + 1;
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            std::size_t close = line.rfind(']');
            std::string path = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            if (Folded(path).rfind(Folded(rootPrefix), 0) != 0)
                MalformedAt(source, number, "key outside " + rootPrefix + ": " + path);
            key = &file.add(path.substr(rootPrefix.size()));
            key->parsed = true;
        } else if ((line[0] == '"' || line[0] == '@') && key) {
            try {
                NamedValue named = ParseValueLine(line);
                PutValue(key->values, named.name, named.value, false);
            } catch (const BadText& error) {
                MalformedAt(source, number, error.what());
            }
        } else if (!key && line.rfind("Windows Registry Editor", 0) != 0 && line.rfind("\xEF\xBB\xBF", 0) != 0) {
            MalformedAt(source, number, "unexpected line: " + line.substr(0, 40));
        }
    }
    return file;
}

std::string WineRegistryText::renderNative() const {
    std::string out = header_;
    for (const Key& key : keys_) {
        if (key.removed)
            continue;
        if (!key.raw.empty()) {
            out += key.raw;
            continue;
        }
        out += "[" + Escape(Utf8ToUtf16(key.path), '[', ']') + "]" + TimestampOf(key.header) + "\n";
        for (const std::string& meta : key.meta)
            out += meta + "\n";
        for (const NamedValue& value : key.values)
            out += RenderValueLine(value) + "\n";
        out += "\n";
    }
    return out;
}

WineRegistryText::Key* WineRegistryText::find(const std::string& path) {
    auto it = index_.find(Folded(path));
    if (it == index_.end() || keys_[it->second].removed)
        return nullptr;
    return &keys_[it->second];
}

const WineRegistryText::Key* WineRegistryText::find(const std::string& path) const {
    return const_cast<WineRegistryText*>(this)->find(path);
}

WineRegistryText::Key& WineRegistryText::add(const std::string& path) {
    auto [it, inserted] = index_.emplace(Folded(path), keys_.size());
    if (!inserted) {
        Key& existing = keys_[it->second];
        existing.removed = false;
        return existing;
    }
    keys_.push_back(Key{});
    keys_.back().path = path;
    return keys_.back();
}

const std::vector<NamedValue>& WineRegistryText::parsedValues(const Key& key) const {
    Key& mutableKey = const_cast<Key&>(key);
    if (!key.parsed) {
        std::vector<Line> lines = LogicalLines(key.raw);
        // The first line is the key's own "[...] time".
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::string& line = lines[i].text;
            if (line.empty())
                continue;
            if (line[0] == '#') {
                mutableKey.meta.push_back(line);
                continue;
            }
            if (line[0] != '"' && line[0] != '@')
                continue;
            try {
                NamedValue named = ParseValueLine(line);
                PutValue(mutableKey.values, named.name, named.value, false);
            } catch (const BadText& error) {
                MalformedAt(source_, key.line + lines[i].offset, error.what());
            }
        }
        mutableKey.parsed = true;
    }
    return key.values;
}

// Both blocks' values, the later one's winning for a name; the later one's time.
void WineRegistryText::merge(Key& key, Key later) {
    parsedValues(key);
    for (const NamedValue& named : parsedValues(later))
        PutValue(key.values, named.name, named.value, true);
    if (!later.meta.empty())
        key.meta = std::move(later.meta);
    key.header = std::move(later.header);
    key.raw.clear();
}

WineRegistryText::Key& WineRegistryText::changed(Key& key) {
    parsedValues(key);
    key.raw.clear();
    // The key's last-write time, as Wine keeps it.
    auto [seconds, time] = NowStamps();
    auto stamp = std::find_if(key.meta.begin(), key.meta.end(), [](const std::string& line) { return line.rfind("#time=", 0) == 0; });
    if (stamp != key.meta.end())
        *stamp = time;
    key.header = seconds;
    return key;
}

bool WineRegistryText::keyExists(const std::string& path) const {
    if (path.empty() || find(path))
        return true;
    // Parents of stored keys exist without a block of their own.
    std::u16string folded = Folded(path);
    for (const auto& [keyPath, index] : index_)
        if (!keys_[index].removed && IsBelow(keyPath, folded))
            return true;
    return false;
}

void WineRegistryText::createKey(const std::string& path) {
    if (!find(path)) {
        Key& key = add(path);
        key.parsed = true;
        key.raw.clear();
        auto [seconds, time] = NowStamps();
        key.header = seconds;
        key.meta = {time};
        key.values.clear();
    }
}

bool WineRegistryText::deleteKey(const std::string& path) {
    if (!keyExists(path))
        return false;
    std::u16string folded = Folded(path);
    for (const auto& [keyPath, index] : index_)
        if (keyPath == folded || IsBelow(keyPath, folded))
            keys_[index].removed = true;
    return true;
}

std::optional<Value> WineRegistryText::value(const std::string& path, const std::string& name) const {
    const Key* key = find(path);
    if (!key)
        return std::nullopt;
    std::u16string folded = Folded(name);
    for (const NamedValue& named : parsedValues(*key))
        if (Folded(named.name) == folded)
            return named.value;
    return std::nullopt;
}

void WineRegistryText::setValue(const std::string& path, const std::string& name, const Value& value) {
    Key* key = find(path);
    if (!key) {
        if (!keyExists(path))
            throw HiveError("registry key " + path + " does not exist");
        createKey(path);
        key = find(path);
    }
    PutValue(changed(*key).values, name, value, true);
}

bool WineRegistryText::deleteValue(const std::string& path, const std::string& name) {
    Key* key = find(path);
    if (!key)
        return false;
    std::u16string folded = Folded(name);
    Key& target = changed(*key);
    auto it = std::find_if(target.values.begin(), target.values.end(),
                           [&](const NamedValue& named) { return Folded(named.name) == folded; });
    if (it == target.values.end())
        return false;
    target.values.erase(it);
    return true;
}

std::vector<NamedValue> WineRegistryText::values(const std::string& path) const {
    const Key* key = find(path);
    return key ? parsedValues(*key) : std::vector<NamedValue>{};
}

// Names are cut in UTF-16, where a name and its folded form have the same length.
std::vector<std::string> WineRegistryText::subkeys(const std::string& path) const {
    std::u16string folded = Folded(path);
    std::vector<std::pair<std::u16string, std::string>> names;  // folded, as stored
    for (const Key& key : keys_) {
        if (key.removed)
            continue;
        std::u16string units = Utf8ToUtf16(key.path);
        if (!IsBelow(Folded(key.path), folded))
            continue;
        std::size_t start = folded.empty() ? 0 : folded.size() + 1;
        std::size_t end = units.find(u'\\', start);
        std::string name = Utf16ToUtf8(units.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        std::u16string nameFolded = Folded(name);
        if (std::none_of(names.begin(), names.end(), [&](const auto& seen) { return seen.first == nameFolded; }))
            names.emplace_back(std::move(nameFolded), std::move(name));
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> result;
    for (auto& [foldedName, name] : names)
        result.push_back(std::move(name));
    return result;
}

std::optional<std::string> WineRegistryText::storedPath(const std::string& path) const {
    if (const Key* key = find(path))
        return key->path;
    if (!keyExists(path))
        return std::nullopt;
    // A parent without a block: its spelling from the first key below it.
    std::u16string folded = Folded(path);
    for (const Key& key : keys_)
        if (!key.removed && IsBelow(Folded(key.path), folded))
            return Utf16ToUtf8(Utf8ToUtf16(key.path).substr(0, folded.size()));
    return path;
}

std::u16string WineNameKey(const std::string& name) {
    std::u16string units = Utf8ToUtf16(name);
    locale_t locale = Utf8Locale();
    for (char16_t& unit : units) {
        if (unit < 0x80) {
            if (unit >= u'A' && unit <= u'Z')
                unit = static_cast<char16_t>(unit - u'A' + u'a');
            continue;
        }
        // A surrogate is compared as it is, like every unit the C library has no letter for.
        if (!locale || (unit >= 0xd800 && unit < 0xe000))
            continue;
        // Wine pairs only letters whose cases lead back to each other: 'Ÿ' is 'ÿ', but the
        // Kelvin sign is not 'k', nor the title-case 'ǅ' 'ǆ'.
        auto lower = ::towlower_l(static_cast<wint_t>(unit), locale);
        if (lower <= 0xffff && ::towupper_l(lower, locale) == static_cast<wint_t>(unit))
            unit = static_cast<char16_t>(lower);
    }
    return units;
}

}  // namespace orbitrove::settings
