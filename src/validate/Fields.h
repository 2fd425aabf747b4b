#pragma once
// Reading fixed-width fields quickly: a catalogue has millions of them, and validation must
// stay within a small multiple of merely reading the file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/Digits.h"
#include "text/PrintSafe.h"

namespace orbitrove::validate {

// A field of the file as a reason quotes it: in quotes, cut to a short excerpt, since a hostile
// line can be 64 KiB long and the reason reaches the terminal, the desktop and the log.
inline std::string Quoted(std::string_view field) { return "\"" + text::Excerpt(field) + "\""; }

// Columns first..last (1-based, inclusive, as format descriptions count them), clipped to the line.
inline std::string_view Columns(std::string_view line, std::size_t first, std::size_t last) {
    if (first > line.size())
        return {};
    const std::size_t end = last < line.size() ? last : line.size();
    return line.substr(first - 1, end - first + 1);
}

inline std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

inline bool IsBlank(std::string_view text) { return Trim(text).empty(); }

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

using text::AllDigits;

inline constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10,
                                          1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21};

// A decimal number as written: mantissa times ten to the exponent, the sign apart.
struct DecimalParts {
    std::uint64_t mantissa = 0;
    int exponent = 0;
    bool negative = false;
};

// A plain decimal number ("-12.345", "+0.5", ".5", "7"), spaces around it allowed; no exponent
// notation, since none of the catalogue formats writes one. Quick: a catalogue has millions.
inline std::optional<DecimalParts> ReadDecimal(std::string_view text) {
    const char* at = text.data();
    const char* end = at + text.size();
    while (at < end && *at == ' ')
        ++at;
    while (end > at && end[-1] == ' ')
        --end;
    DecimalParts parts;
    if (at < end && (*at == '+' || *at == '-'))
        parts.negative = *at++ == '-';
    if (at == end)
        return std::nullopt;
    bool point = false;
    bool digits = false;
    for (const char* c = at; c < end; ++c) {
        const unsigned digit = unsigned(*c - '0');
        if (digit < 10) {
            digits = true;
            // 17 digits are kept, more than any range check needs; later ones only scale.
            if (parts.mantissa < 100000000000000000ull) {
                parts.mantissa = parts.mantissa * 10 + digit;
                parts.exponent -= point;
            } else if (!point) {
                ++parts.exponent;
            }
        } else if (*c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    return parts;
}

inline double ValueOf(const DecimalParts& parts) {
    double value = double(parts.mantissa);
    int exponent = parts.exponent;
    for (; exponent < -21; exponent += 21)
        value /= kPowersOfTen[21];
    if (exponent < 0)
        value /= kPowersOfTen[-exponent];
    else if (exponent > 0)
        value = exponent <= 21 ? value * kPowersOfTen[exponent] : 1e300;
    return parts.negative ? -value : value;
}

inline std::optional<double> Decimal(std::string_view text) {
    const std::optional<DecimalParts> parts = ReadDecimal(text);
    if (!parts)
        return std::nullopt;
    return ValueOf(*parts);
}

// A numeric field of a record and the range a planetarium can use.
struct NumberField {
    std::size_t first;
    std::size_t last;
    const char* name;
    double low;
    double high;
    bool highIncluded = true;
    bool mayBeBlank = false;
};

inline bool InRange(double value, const NumberField& field) {
    return value >= field.low && (field.highIncluded ? value <= field.high : value < field.high);
}

// The same without a division: the bounds are scaled to the mantissa instead (exact for the
// whole-number bounds of the formats, as long as the products stay below 2^53).
inline bool InRange(const DecimalParts& parts, const NumberField& field) {
    if (parts.exponent > 0 || parts.exponent < -21)
        return InRange(ValueOf(parts), field);
    const double scale = kPowersOfTen[-parts.exponent];
    const double value = parts.negative ? -double(parts.mantissa) : double(parts.mantissa);
    const double low = field.low * scale, high = field.high * scale;
    return value >= low && (field.highIncluded ? value <= high : value < high);
}

// Whether the field holds a number in range (or is blank where that is allowed).
inline bool FieldIsSound(std::string_view line, const NumberField& field) {
    const std::string_view text = Columns(line, field.first, field.last);
    const std::optional<DecimalParts> parts = ReadDecimal(text);
    if (parts)
        return InRange(*parts, field);
    return field.mayBeBlank && IsBlank(text);
}

// What is wrong with a field that is not sound.
inline std::string FieldComplaint(std::string_view line, const NumberField& field) {
    const std::string_view text = Trim(Columns(line, field.first, field.last));
    const std::string where = " (columns " + std::to_string(field.first) + "-" + std::to_string(field.last) + ")";
    if (!Decimal(text))
        return std::string(field.name) + " " + Quoted(text) + " is not a number" + where;
    return std::string(field.name) + " " + text::Excerpt(text) + " is out of range" + where;
}

// Empty when the field is sound; otherwise what is wrong with it.
inline std::string CheckNumberField(std::string_view line, const NumberField& field) {
    return FieldIsSound(line, field) ? std::string() : FieldComplaint(line, field);
}

}  // namespace orbitrove::validate
