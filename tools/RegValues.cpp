#include "RegValues.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "text/PrintSafe.h"


namespace orbitrove::regtool {

using settings::RootKey;
using settings::Value;
using settings::ValueType;

namespace {

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

const std::array<std::pair<ValueType, const char*>, 12> kTypeNames{{
    {ValueType::None, "REG_NONE"},
    {ValueType::String, "REG_SZ"},
    {ValueType::ExpandString, "REG_EXPAND_SZ"},
    {ValueType::Binary, "REG_BINARY"},
    {ValueType::Dword, "REG_DWORD"},
    {ValueType::DwordBigEndian, "REG_DWORD_BIG_ENDIAN"},
    {ValueType::Link, "REG_LINK"},
    {ValueType::MultiString, "REG_MULTI_SZ"},
    {ValueType::ResourceList, "REG_RESOURCE_LIST"},
    {ValueType::FullResourceDescriptor, "REG_FULL_RESOURCE_DESCRIPTOR"},
    {ValueType::ResourceRequirementsList, "REG_RESOURCE_REQUIREMENTS_LIST"},
    {ValueType::Qword, "REG_QWORD"},
}};

// Decimal, or hexadecimal after 0x; nothing when not a number or larger than max.
std::optional<std::uint64_t> ParseNumber(const std::string& text, std::uint64_t max) {
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    std::size_t start = hex ? 2 : 0;
    if (start == text.size())
        return std::nullopt;
    std::uint64_t base = hex ? 16 : 10;
    std::uint64_t number = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        int digit = HexDigit(text[i]);
        if (digit < 0 || static_cast<std::uint64_t>(digit) >= base)
            return std::nullopt;
        if (number > (max - static_cast<std::uint64_t>(digit)) / base)
            return std::nullopt;
        number = number * base + static_cast<std::uint64_t>(digit);
    }
    return number;
}

std::uint64_t LittleEndian(const std::vector<std::uint8_t>& data) {
    std::uint64_t number = 0;
    for (std::size_t i = data.size(); i-- > 0;)
        number = (number << 8) | data[i];
    return number;
}

std::string HexUpper(const std::vector<std::uint8_t>& data) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(data.size() * 2);
    for (auto byte : data) {
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
    return out;
}

std::string HexNumber(std::uint64_t number) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(number));
    return text;
}

}  // namespace

std::optional<char32_t> ControlCharacterIn(std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F)
            return c;
        // U+0080 to U+009F in UTF-8: C2 80 to C2 9F.
        if (c == 0xC2 && i + 1 < name.size()) {
            auto next = static_cast<unsigned char>(name[i + 1]);
            if (next >= 0x80 && next <= 0x9F)
                return next;
        }
    }
    return std::nullopt;
}

std::string PrintableName(std::string_view name) { return text::PrintableText(name); }

void RefuseControlCharacters(const std::string& what, std::string_view name) {
    auto found = ControlCharacterIn(name);
    if (!found)
        return;
    char code[8];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*found));
    throw InputError("the " + what + " \"" + PrintableName(name) + "\" holds a control character (" + code +
                     "), which a name may not hold");
}

KeyPath ParseKeyPath(const std::string& text) {
    std::size_t slash = text.find('\\');
    std::string rootName = text.substr(0, slash);
    auto root = settings::ParseRootName(rootName);
    if (!root)
        throw InputError("unknown root key \"" + rootName + "\" in \"" + text +
                         "\" (use HKCU, HKLM, HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE)");
    std::string path = slash == std::string::npos ? std::string() : text.substr(slash + 1);
    if (!path.empty() && path.back() == '\\')
        path.pop_back();
    std::size_t start = 0;
    while (!path.empty() && start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        if (end == start)
            throw InputError("invalid key name \"" + text + "\" (empty component)");
        start = end + 1;
    }
    return {*root, path};
}

std::string FullKeyName(RootKey root, const std::string& path) {
    std::string name = settings::RootName(root);
    if (!path.empty())
        name += '\\' + path;
    return name;
}

std::string TypeName(ValueType type) {
    for (const auto& [known, name] : kTypeNames)
        if (known == type)
            return name;
    return "REG_UNKNOWN";
}

std::optional<ValueType> ParseTypeName(const std::string& name) {
    std::string upper = Upper(name);
    if (upper == "REG_DWORD_LITTLE_ENDIAN")
        return ValueType::Dword;
    for (ValueType type : {ValueType::String, ValueType::ExpandString, ValueType::MultiString, ValueType::Dword,
                           ValueType::DwordBigEndian, ValueType::Qword, ValueType::Binary, ValueType::None})
        if (upper == TypeName(type))
            return type;
    return std::nullopt;
}

std::string FormatQueryData(const Value& value) {
    const auto& data = value.data;
    switch (value.type) {
    case ValueType::String:
    case ValueType::ExpandString: {
        std::string text(data.begin(), data.end());
        return text.substr(0, text.find('\0'));
    }
    case ValueType::MultiString: {
        std::string text(data.begin(), data.end());
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        std::string out;
        for (char c : text)
            out += c == '\0' ? std::string("\\0") : std::string(1, c);
        return out;
    }
    case ValueType::Dword:
        if (data.size() == 4)
            return HexNumber(LittleEndian(data));
        break;
    case ValueType::DwordBigEndian:
        if (data.size() == 4)
            return HexNumber(std::uint64_t{data[0]} << 24 | std::uint64_t{data[1]} << 16 | std::uint64_t{data[2]} << 8 |
                             data[3]);
        break;
    case ValueType::Qword:
        if (data.size() == 8)
            return HexNumber(LittleEndian(data));
        break;
    default:
        break;
    }
    return HexUpper(data);
}

Value ParseAddData(ValueType type, const std::optional<std::string>& data) {
    Value value{type, {}};
    auto& bytes = value.data;
    switch (type) {
    case ValueType::String:
    case ValueType::ExpandString:
    case ValueType::None: {
        std::string text = data.value_or("");
        if (text.find('\0') != std::string::npos)
            throw InputError("the data after /d holds a NUL character");
        bytes.assign(text.begin(), text.end());
        bytes.push_back(0);
        return value;
    }
    case ValueType::MultiString: {
        // Strings separated by the two characters "\0"; a separator at the end is allowed.
        std::string text = data.value_or("");
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\\0") == 0)
            text.resize(text.size() - 2);
        std::size_t start = 0;
        while (!text.empty()) {
            std::size_t end = text.find("\\0", start);
            std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (piece.empty())
                throw InputError("REG_MULTI_SZ data may not hold an empty string (\"\\0\\0\")");
            bytes.insert(bytes.end(), piece.begin(), piece.end());
            bytes.push_back(0);
            if (end == std::string::npos)
                break;
            start = end + 2;
        }
        bytes.push_back(0);
        return value;
    }
    case ValueType::Dword:
    case ValueType::DwordBigEndian:
    case ValueType::Qword: {
        bool wide = type == ValueType::Qword;
        std::uint64_t max = wide ? UINT64_MAX : UINT32_MAX;
        if (!data)
            throw InputError(TypeName(type) + " needs a number after /d");
        auto number = ParseNumber(*data, max);
        if (!number)
            throw InputError("\"" + *data + "\" is not a " + TypeName(type) +
                             " number (decimal, or hexadecimal after 0x, from 0 to " + HexNumber(max) + ")");
        std::size_t size = wide ? 8 : 4;
        for (std::size_t i = 0; i < size; ++i)
            bytes.push_back(static_cast<std::uint8_t>(*number >> (8 * i)));
        if (type == ValueType::DwordBigEndian)
            std::swap(bytes[0], bytes[3]), std::swap(bytes[1], bytes[2]);
        return value;
    }
    case ValueType::Binary: {
        std::string text = data.value_or("");
        // An odd count of digits reads as if it had a leading 0, as reg.exe does.
        if (text.size() % 2)
            text.insert(text.begin(), '0');
        for (std::size_t i = 0; i < text.size(); i += 2) {
            int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
            if (high < 0 || low < 0)
                throw InputError("\"" + *data + "\" is not REG_BINARY data (hexadecimal digits only)");
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
        }
        return value;
    }
    default:
        throw InputError(TypeName(type) + " values cannot be added");
    }
}

}  // namespace orbitrove::regtool
