#pragma once
// Reading fixed-width fields quickly: a catalogue has millions of them, and validation must
// stay within a small multiple of merely reading the file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbitrove::validate {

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

inline bool AllDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (!IsDigit(c))
            return false;
    return true;
}

// A plain decimal number ("-12.345", "+0.5", ".5", "7"), spaces around it allowed; no exponent,
// since none of the catalogue formats writes one. Precise enough for range checks.
inline std::optional<double> Decimal(std::string_view text) {
    text = Trim(text);
    if (text.empty())
        return std::nullopt;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    int dropped = 0;  // integer digits beyond what the mantissa holds
    bool point = false;
    for (char c : text) {
        if (IsDigit(c)) {
            if (digits < 18) {
                mantissa = mantissa * 10 + std::uint64_t(c - '0');
                if (point)
                    ++fraction;
            } else if (!point) {
                ++dropped;
            }
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
                                         1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    double value = double(mantissa) / kPowers[fraction];
    for (int i = 0; i < dropped; ++i)
        value *= 10;
    return negative ? -value : value;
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

// Empty when the field holds a number in range; otherwise what is wrong with it.
inline std::string CheckNumberField(std::string_view line, const NumberField& field) {
    const std::string_view text = Columns(line, field.first, field.last);
    if (field.mayBeBlank && IsBlank(text))
        return {};
    const std::optional<double> value = Decimal(text);
    const bool aboveHigh = value && (field.highIncluded ? *value > field.high : *value >= field.high);
    if (value && *value >= field.low && !aboveHigh)
        return {};
    const std::string where = " (columns " + std::to_string(field.first) + "-" + std::to_string(field.last) + ")";
    if (!value)
        return std::string(field.name) + " \"" + std::string(Trim(text)) + "\" is not a number" + where;
    return std::string(field.name) + " " + std::string(Trim(text)) + " is out of range" + where;
}

}  // namespace orbitrove::validate
