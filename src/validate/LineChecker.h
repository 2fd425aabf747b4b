#pragma once
// The per-format part of validation: each catalogue format judges its lines one by one and
// tallies good and bad records; the Validator around it handles pieces, pages and tolerance.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "validate/Validate.h"

namespace orbitrove::validate {

class LineChecker {
public:
    virtual ~LineChecker() = default;
    // One line without its line break (a trailing carriage return already removed); numbers start at 1.
    virtual void line(std::string_view text, std::uint64_t number) = 0;
    // The input ended: settle whatever is still pending.
    virtual void end() {}
    // The text of the lines given so far is about to go away: a checker that still needs one
    // copies it now (once per piece, instead of every line on the chance).
    virtual void linesExpire() {}

    std::uint64_t good() const { return good_; }
    std::uint64_t bad() const { return bad_; }
    std::uint64_t lastBadLine() const { return lastBadLine_; }
    const std::string& firstBad() const { return firstBad_; }
    const std::string& lastBad() const { return lastBad_; }
    // Set when a line shows the whole file is no catalogue (binary data, markup): no tolerance
    // applies and reading can stop. "line N: what".
    const std::string& refusal() const { return refusal_; }

protected:
    void accept() { ++good_; }
    void reject(std::uint64_t number, std::string what);
    void refuse(std::uint64_t number, const std::string& what);

private:
    std::uint64_t good_ = 0;
    std::uint64_t bad_ = 0;
    std::uint64_t lastBadLine_ = 0;
    std::string firstBad_;  // "line N: what"
    std::string lastBad_;
    std::string refusal_;
};

std::unique_ptr<LineChecker> MakeTleChecker();
std::unique_ptr<LineChecker> MakeSkyMapCometChecker();
std::unique_ptr<LineChecker> MakeSkyMapAsteroidChecker();
std::unique_ptr<LineChecker> MakeMpcorbChecker();
std::unique_ptr<LineChecker> MakeAstorbChecker();

}  // namespace orbitrove::validate
