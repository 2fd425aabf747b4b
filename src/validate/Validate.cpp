#include "validate/Validate.h"

#include <cstring>
#include <istream>
#include <vector>

#include "validate/Fields.h"
#include "validate/LineChecker.h"

namespace orbitrove::validate {

void LineChecker::reject(std::uint64_t number, std::string what) {
    ++bad_;
    lastBadLine_ = number;
    lastBad_ = "line " + std::to_string(number) + ": " + std::move(what);
    if (firstBad_.empty())
        firstBad_ = lastBad_;
}

void LineChecker::refuse(std::uint64_t number, const std::string& what) {
    if (refusal_.empty())
        refusal_ = "line " + std::to_string(number) + ": " + what;
}

std::string_view FormatName(Format format) {
    switch (format) {
    case Format::Tle: return "TLE";
    case Format::SkyMapComets: return "SkyMap comet catalogue";
    case Format::SkyMapAsteroids: return "SkyMap asteroid catalogue";
    case Format::Mpcorb: return "MPCORB.DAT";
    case Format::Astorb: return "ASTORB.DAT";
    }
    return "catalogue";
}

std::string_view UnitName(Format format) {
    switch (format) {
    case Format::Tle: return "element sets";
    case Format::SkyMapComets: return "comets";
    case Format::SkyMapAsteroids:
    case Format::Mpcorb:
    case Format::Astorb: return "orbits";
    }
    return "records";
}

namespace {

// No catalogue line comes near this (ASTORB's records, the longest, are 266 characters); a file
// without line breaks must not be gathered into memory in search of the first one.
constexpr std::size_t kLongestLine = 64 * 1024;

std::string TooLong(std::uint64_t number) {
    return "line " + std::to_string(number) + ": longer than " + std::to_string(kLongestLine) +
           " characters, not a text catalogue";
}

std::unique_ptr<LineChecker> MakeChecker(Format format) {
    switch (format) {
    case Format::Tle: return MakeTleChecker();
    case Format::SkyMapComets: return MakeSkyMapCometChecker();
    case Format::SkyMapAsteroids: return MakeSkyMapAsteroidChecker();
    case Format::Mpcorb: return MakeMpcorbChecker();
    case Format::Astorb: return MakeAstorbChecker();
    }
    return MakeTleChecker();
}

// What a first line that is not blank says about the file, when it is plainly no catalogue:
// a page a portal served in place of the data, or a download left packed.
std::string NotACatalogue(std::string_view first) {
    if (first.substr(0, 3) == "\xEF\xBB\xBF")
        first.remove_prefix(3);
    first = Trim(first);
    if (!first.empty() && first.front() == '<')
        return "an HTML or XML page, not a catalogue";
    if (first.size() >= 2 && first[0] == '\x1f' && first[1] == '\x8b')
        return "gzip-compressed data, not an unpacked catalogue";
    if (first.substr(0, 4) == std::string_view("PK\x03\x04", 4))
        return "a zip archive, not an unpacked catalogue";
    if (first.find('\0') != std::string_view::npos)
        return "binary data, not a text catalogue";
    return {};
}

}  // namespace

Validator::Validator(Format format) : format_(format), checker_(MakeChecker(format)) {}

Validator::~Validator() = default;

void Validator::fail(std::string reason) {
    if (failed_)
        return;
    failed_ = true;
    failure_ = std::string(FormatName(format_)) + ": " + std::move(reason);
}

void Validator::line(std::string_view text, bool terminated) {
    ++lineNumber_;
    if (text.size() > kLongestLine)
        return fail(TooLong(lineNumber_));
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    if (!sawContent_ && !IsBlank(text)) {
        sawContent_ = true;
        if (std::string page = NotACatalogue(text); !page.empty()) {
            fail("line " + std::to_string(lineNumber_) + ": " + page);
            return;
        }
    }
    checker_->line(text, lineNumber_);
    if (!checker_->refusal().empty())
        return fail(checker_->refusal());
    if (!terminated) {
        // A record broken off at the very end means the file itself was cut short: never a
        // stray odd line to tolerate.
        checker_->end();
        if (checker_->lastBadLine() == lineNumber_)
            fail(checker_->lastBad() + " (the last line has no line break: the file looks cut short)");
    }
}

void Validator::feed(std::string_view bytes) {
    if (failed_)
        return;
    bytes_ += bytes.size();
    if (!partial_.empty()) {
        const std::size_t newline = bytes.find('\n');
        if (newline == std::string_view::npos) {
            partial_.append(bytes);
            if (partial_.size() > kLongestLine)
                fail(TooLong(lineNumber_ + 1));
            return;
        }
        partial_.append(bytes.substr(0, newline));
        line(partial_, true);
        checker_->linesExpire();
        partial_.clear();
        bytes.remove_prefix(newline + 1);
    }
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at < end && !failed_) {
        const void* found = std::memchr(at, '\n', std::size_t(end - at));
        if (!found)
            break;
        const char* newline = static_cast<const char*>(found);
        line(std::string_view(at, std::size_t(newline - at)), true);
        at = newline + 1;
    }
    checker_->linesExpire();  // the caller's bytes are gone after this call
    if (at < end && !failed_) {
        partial_.assign(at, std::size_t(end - at));
        if (partial_.size() > kLongestLine)
            fail(TooLong(lineNumber_ + 1));
    }
}

Outcome Validator::finish() {
    Outcome outcome;
    outcome.unit = UnitName(format_);
    if (!failed_ && !partial_.empty())
        line(partial_, false);
    else if (!failed_)
        checker_->end();
    partial_.clear();
    outcome.records = checker_->good();
    outcome.badRecords = checker_->bad();
    if (failed_) {
        outcome.reason = failure_;
        return outcome;
    }
    const std::string name(FormatName(format_));
    if (bytes_ == 0) {
        outcome.reason = name + ": the file is empty";
        return outcome;
    }
    if (outcome.records == 0) {
        outcome.reason = name + ": no " + outcome.unit + " found";
        if (!checker_->firstBad().empty())
            outcome.reason += "; " + checker_->firstBad();
        return outcome;
    }
    const std::uint64_t total = outcome.records + outcome.badRecords;
    if (outcome.badRecords * 1000 > total * kToleratedBadPerThousand) {
        outcome.reason = name + ": " + std::to_string(outcome.badRecords) + " of " + std::to_string(total) +
                         " records are bad, more than " + std::to_string(kToleratedBadPerThousand) +
                         " in 1000; first: " + checker_->firstBad();
        return outcome;
    }
    outcome.ok = true;
    if (outcome.badRecords > 0)
        outcome.reason = name + ": " + std::to_string(outcome.badRecords) + " bad records tolerated; first: " +
                         checker_->firstBad();
    return outcome;
}

Outcome ValidateBytes(Format format, std::string_view bytes) {
    Validator validator(format);
    validator.feed(bytes);
    return validator.finish();
}

Outcome ValidateStream(Format format, std::istream& in) {
    Validator validator(format);
    std::vector<char> buffer(1 << 20);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (in.gcount() > 0)
            validator.feed(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
    }
    if (in.bad()) {
        Outcome outcome;
        outcome.unit = UnitName(format);
        outcome.reason = std::string(FormatName(format)) + ": the input could not be read to its end";
        return outcome;
    }
    return validator.finish();
}

}  // namespace orbitrove::validate
