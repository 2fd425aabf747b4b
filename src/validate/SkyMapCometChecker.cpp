// Comets in SkyMap's format: the Minor Planet Center's Soft01Cmt.txt, one comet a line.
// The MPC publishes no column table for its SkyMap files; the columns are those of
// Soft01Cmt.txt as public readers of the file take them, and the fields are the ones of the
// MPC's "Export Format for Comet Orbits" (minorplanetcenter.net/iau/info/CometOrbitFormat.html):
//    1-47   name and designation
//   48-51   year of perihelion passage      53-54  month      56-62  day (TT), dd.dddd
//   then, blank-separated: perihelion distance q (AU), eccentricity e, argument of
//   perihelion, longitude of the ascending node, inclination (degrees, J2000.0),
//   and the magnitude parameters H and G.
#include <string>

#include "validate/Fields.h"
#include "validate/LineChecker.h"
#include "validate/Tokens.h"

namespace orbitrove::validate {
namespace {

struct Element {
    const char* name;
    double low;
    double high;
    bool highIncluded;
};

// Hyperbolic comets (e > 1) are real; e of 10 or more is not an orbit a planetarium can draw.
constexpr Element kElements[] = {
    {"perihelion distance", 0.0, 1000.0, true},
    {"eccentricity", 0.0, 10.0, false},
    {"argument of perihelion", 0.0, 360.0, true},
    {"longitude of the ascending node", 0.0, 360.0, true},
    {"inclination", 0.0, 180.0, true},
};

class SkyMapCometChecker : public LineChecker {
public:
    void line(std::string_view text, std::uint64_t number) override {
        if (IsBlank(text))
            return;
        if (std::string why = check(text); !why.empty())
            return reject(number, why);
        accept();
    }

private:
    static std::string check(std::string_view text) {
        if (text.size() < 63)
            return "record is " + std::to_string(text.size()) + " characters long; the elements start at column 64";
        if (IsBlank(Columns(text, 1, 47)))
            return "no comet name in columns 1-47";
        const std::string_view year = Trim(Columns(text, 48, 51));
        if (!AllDigits(year))
            return "perihelion year " + Quoted(year) + " is not a year (columns 48-51)";
        if (std::string why = CheckNumberField(text, {53, 54, "perihelion month", 1, 12}); !why.empty())
            return why;
        if (std::string why = CheckNumberField(text, {56, 62, "perihelion day", 0, 32, false}); !why.empty())
            return why;
        const auto fields = SplitBlanks<7>(text.substr(62));
        if (fields.count < 5)
            return "only " + std::to_string(fields.count) + " of the five orbital elements after column 62";
        for (std::size_t i = 0; i < 5; ++i) {
            const Element& element = kElements[i];
            const auto value = Decimal(fields.items[i]);
            if (!value)
                return std::string(element.name) + " " + Quoted(fields.items[i]) + " is not a number";
            if (*value < element.low || (element.highIncluded ? *value > element.high : *value >= element.high))
                return std::string(element.name) + " " + text::Excerpt(fields.items[i]) + " is out of range";
        }
        for (std::size_t i = 5; i < fields.count; ++i)
            if (!Decimal(fields.items[i]))
                return std::string(i == 5 ? "magnitude H" : "magnitude slope G") + " " + Quoted(fields.items[i]) +
                       " is not a number";
        return {};
    }
};

}  // namespace

std::unique_ptr<LineChecker> MakeSkyMapCometChecker() { return std::make_unique<SkyMapCometChecker>(); }

}  // namespace orbitrove::validate
