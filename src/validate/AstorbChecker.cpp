// ASTORB.DAT: Lowell Observatory's fixed-length records, one orbit each, as its description
// of the file gives them (asteroid.lowell.edu/astorb, the FORTRAN formats A6,1X,A18,1X,...):
//     1-6   number (blank if unnumbered)      8-25  name or designation
//    43-47  absolute magnitude H              49-53  slope parameter G
//   107-114 epoch of osculation, yyyymmdd     116-125 mean anomaly
//   127-136 argument of perihelion            138-147 longitude of the ascending node
//   149-157 inclination                       159-168 eccentricity
//   170-181 semimajor axis (AU)
// followed by the ephemeris uncertainties up to column 266.
#include <string>

#include "validate/Fields.h"
#include "validate/LineChecker.h"

namespace orbitrove::validate {
namespace {

// Up to the semimajor axis a record is what a planetarium needs; the uncertainties after it
// fill the record to 266 columns.
constexpr std::size_t kElementsEnd = 181;
constexpr std::size_t kRecordLength = 266;

constexpr NumberField kAstorbFields[] = {
    {43, 47, "absolute magnitude H", -10, 40},
    {49, 53, "slope parameter G", -10, 10, true, true},
    {116, 125, "mean anomaly", 0, 360},
    {127, 136, "argument of perihelion", 0, 360},
    {138, 147, "longitude of the ascending node", 0, 360},
    {149, 157, "inclination", 0, 180},
    {159, 168, "eccentricity", 0, 1, false},
    {170, 181, "semimajor axis", 0, 1e6, true},
};

std::string CheckAstorbRecord(std::string_view text) {
    if (text.size() < kElementsEnd || text.size() > kRecordLength + 1)
        return "record is " + std::to_string(text.size()) + " characters long, not " + std::to_string(kRecordLength);
    const std::string_view number = Trim(Columns(text, 1, 6));
    if (!number.empty() && !AllDigits(number))
        return "asteroid number " + Quoted(number) + " is not a number (columns 1-6)";
    if (IsBlank(Columns(text, 8, 25)))
        return "no name or designation in columns 8-25";
    const std::string_view epoch = Columns(text, 107, 114);
    if (!AllDigits(epoch))
        return "epoch " + Quoted(epoch) + " is not a date yyyymmdd (columns 107-114)";
    const int month = (epoch[4] - '0') * 10 + (epoch[5] - '0');
    const int day = (epoch[6] - '0') * 10 + (epoch[7] - '0');
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return "epoch " + std::string(epoch) + " is not a calendar date (columns 107-114)";
    for (const NumberField& field : kAstorbFields)
        if (!FieldIsSound(text, field))
            return FieldComplaint(text, field);
    return {};
}

class AstorbChecker : public LineChecker {
public:
    void line(std::string_view text, std::uint64_t number) override {
        if (IsBlank(text))
            return;
        if (std::string why = CheckAstorbRecord(text); !why.empty())
            return reject(number, why);
        accept();
    }
};

}  // namespace

std::unique_ptr<LineChecker> MakeAstorbChecker() { return std::make_unique<AstorbChecker>(); }

}  // namespace orbitrove::validate
