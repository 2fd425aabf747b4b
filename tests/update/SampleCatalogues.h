#pragma once
// Catalogues that pass their format's check, in any size, for the updater's tests.
#include <cstdint>
#include <cstdio>
#include <string>

#include "catalog/Catalogues.h"
#include "validate/Fixtures.h"

namespace orbitrove::update::samples {

namespace fixtures = orbitrove::validate::fixtures;

inline std::string Repeat(const std::string& line, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line + "\n";
    return text;
}

inline std::string Comets(int count) { return Repeat(fixtures::kComet, count); }

// Element sets with numbers counting up from 10000, until the text is at least bytes long.
inline std::string ElementSets(std::size_t bytes) {
    std::string text;
    for (int number = 10000; text.size() < bytes; number = number == 99999 ? 10000 : number + 1) {
        const std::string digits = std::to_string(number);
        text += fixtures::WithChecksum(fixtures::Spoil(fixtures::kIss1, 3, digits)) + "\n" +
                fixtures::WithChecksum(fixtures::Spoil(fixtures::kIss2, 3, digits)) + "\n";
    }
    return text;
}

// The line count times, each copy's decimals (the digits after a point) drawn afresh, so that
// the text packs as loosely as a real catalogue (about 5:1) rather than a thousand to one; the
// values keep their whole parts, so every record stays in range.
inline std::string Varied(const std::string& line, int count) {
    std::string text;
    std::uint32_t state = 12345;
    for (int i = 0; i < count; ++i) {
        std::string record = line;
        bool decimals = false;
        for (char& c : record) {
            const bool digit = c >= '0' && c <= '9';
            if (digit && decimals) {
                state = state * 1103515245u + 12345u;
                c = static_cast<char>('0' + (state >> 16) % 10);
            }
            decimals = c == '.' || (decimals && digit);
        }
        text += record + "\n";
    }
    return text;
}

inline std::string Asteroids(catalog::AsteroidForm form, int count) {
    switch (form) {
    case catalog::AsteroidForm::Mpcorb: return fixtures::kMpcorbHeader + Varied(fixtures::kMpcorb, count);
    case catalog::AsteroidForm::Astorb: return Varied(fixtures::kAstorb, count);
    case catalog::AsteroidForm::SkyMapCat: break;
    }
    return Varied(fixtures::kSkyMapAsteroid, count);
}

// Text as a JSON string's content (the route tables are JSON).
inline std::string JsonText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

}  // namespace orbitrove::update::samples
