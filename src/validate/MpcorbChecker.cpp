// MPCORB.DAT: a free-text header ending in a line of dashes, then one orbit a line in the
// MPC's "Export Format for Minor-Planet Orbits" (minorplanetcenter.net/iau/info/MPOrbitFormat.html),
// with blank lines between its sections. Subsets of the file (NEA.txt and the like) come
// without the header.
#include <string>

#include "validate/Fields.h"
#include "validate/LineChecker.h"

namespace orbitrove::validate {
namespace {

// Beyond this many lines without the dashes or an orbit, the file has no header: what
// follows is judged as records, so a page of text fails line by line.
constexpr std::uint64_t kMaxHeaderLines = 100;

constexpr NumberField kMpcorbFields[] = {
    {9, 13, "absolute magnitude H", -10, 40, true, true},
    {15, 19, "slope parameter G", -10, 10, true, true},
    {27, 35, "mean anomaly", 0, 360},
    {38, 46, "argument of perihelion", 0, 360},
    {49, 57, "longitude of the ascending node", 0, 360},
    {60, 68, "inclination", 0, 180},
    {71, 79, "eccentricity", 0, 1, false},
    {81, 91, "mean daily motion", 0, 1e6},
    {93, 103, "semimajor axis", 0, 1e6},
};

// Columns 21-25: century letter I-L, two digits of the year, month 1-9 A-C, day 1-9 A-V.
bool IsPackedEpoch(std::string_view epoch) {
    if (epoch.size() != 5)
        return false;
    const char century = epoch[0], month = epoch[3], day = epoch[4];
    return century >= 'I' && century <= 'L' && IsDigit(epoch[1]) && IsDigit(epoch[2]) &&
           ((month >= '1' && month <= '9') || (month >= 'A' && month <= 'C')) &&
           ((day >= '1' && day <= '9') || (day >= 'A' && day <= 'V'));
}

std::string CheckMpcorbRecord(std::string_view text) {
    if (text.size() < 103)
        return "record is " + std::to_string(text.size()) + " characters long; the orbit ends at column 103";
    if (IsBlank(Columns(text, 1, 7)))
        return "no designation in columns 1-7";
    if (!IsPackedEpoch(Columns(text, 21, 25)))
        return "epoch " + Quoted(Columns(text, 21, 25)) + " is not a packed date (columns 21-25)";
    for (const NumberField& field : kMpcorbFields)
        if (!FieldIsSound(text, field))
            return FieldComplaint(text, field);
    return {};
}

class MpcorbChecker : public LineChecker {
public:
    void line(std::string_view text, std::uint64_t number) override {
        if (IsBlank(text))
            return;
        if (inHeader_) {
            if (text.substr(0, 5) == "-----") {
                inHeader_ = false;
                return;
            }
            std::string why = CheckMpcorbRecord(text);
            if (!why.empty() && number <= kMaxHeaderLines)
                return;  // header text
            inHeader_ = false;
            if (!why.empty())
                return reject(number, why);
            return accept();
        }
        if (std::string why = CheckMpcorbRecord(text); !why.empty())
            return reject(number, why);
        accept();
    }

private:
    bool inHeader_ = true;
};

}  // namespace

std::unique_ptr<LineChecker> MakeMpcorbChecker() { return std::make_unique<MpcorbChecker>(); }

}  // namespace orbitrove::validate
