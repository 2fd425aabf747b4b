#pragma once
// Checks that a downloaded catalogue is what it claims to be before it replaces the old one:
// a 200 reply can carry a login page, a rate-limit notice, a cut-short file or another
// catalogue, and SkyMap Pro would read any of them as garbage. Standard library only.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace orbitrove::validate {

enum class Format { Tle, SkyMapComets, SkyMapAsteroids, Mpcorb, Astorb };

struct Outcome {
    bool ok = false;
    std::uint64_t records = 0;     // good records
    std::uint64_t badRecords = 0;  // records that failed their checks
    std::string unit;              // what the records are to a person: "element sets", "comets", "orbits"
    std::string reason;            // why it failed (format, line, what); on success the first tolerated fault, if any
};

// A few odd lines in a 1.4 million-line catalogue must not block an update, a page of
// HTML must: at most one bad record in a thousand is tolerated.
inline constexpr std::uint64_t kToleratedBadPerThousand = 1;

// The format's name as reasons show it: "TLE", "MPCORB.DAT", ...
std::string_view FormatName(Format format);
// What a person counts in the format: "element sets", "comets", "orbits".
std::string_view UnitName(Format format);

class LineChecker;

// Validates a catalogue fed in pieces as it arrives, so a download can be checked while it is
// written. Lines may be split anywhere between pieces.
class Validator {
public:
    explicit Validator(Format format);
    ~Validator();
    Validator(const Validator&) = delete;
    Validator& operator=(const Validator&) = delete;

    void feed(std::string_view bytes);
    // The reason once the input has failed for good (the same finish() gives); empty until then.
    const std::string& failure() const { return failure_; }
    // Ends the input and gives the verdict; feed must not be called afterwards.
    Outcome finish();

private:
    void line(std::string_view text, bool terminated);
    void fail(std::string reason);

    Format format_;
    std::unique_ptr<LineChecker> checker_;
    std::string partial_;        // an unterminated line carried to the next piece
    std::uint64_t lineNumber_ = 0;
    std::uint64_t bytes_ = 0;
    bool sawContent_ = false;    // a line that is not blank was seen
    bool failed_ = false;
    std::string failure_;
};

// Validates bytes held in memory.
Outcome ValidateBytes(Format format, std::string_view bytes);

// Reads the stream to its end through a Validator (open files in binary mode, so that the check
// sees the bytes as they are). Never throws for the content; a stream that fails to read gives a
// failed outcome that says so.
Outcome ValidateStream(Format format, std::istream& in);

}  // namespace orbitrove::validate
