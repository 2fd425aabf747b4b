#pragma once
// What the updater remembers per catalogue between runs, in Orbitrove's own settings store
// below kUpdaterKey\<kind>, where orbitrove-reg query shows it.
#include <cstdint>
#include <string>
#include <string_view>

namespace orbitrove::update {

inline constexpr std::string_view kUpdaterKey = "Software\\Vantrell\\Orbitrove\\Updater";

struct SourceState {
    std::string source;        // the configured URL the fields below belong to
    std::string movedTo;       // where a permanent redirect sent source; asked for directly next time
    std::string lastAttempt;   // UTC, ISO 8601
    std::string lastSuccess;   // UTC, ISO 8601
    std::string etag;          // validators of the file now in place
    std::string lastModified;
    std::uint64_t bytes = 0;   // size of the catalogue written last
    std::string outcome;       // "updated", "not modified", "failed", ...
    std::string reason;
    std::uint64_t records = 0;  // objects in the catalogue written last, counted in unit
    std::string unit;           // "element sets", "comets", "orbits"
    int lastStatus = 0;         // the last reply's status; 0 when none came
    std::string heldUntil;      // UTC, ISO 8601: no fetch before it unless forced
    std::string holdReason;     // "HTTP 429", "redirect loop"
};

// An empty state for a kind never run, or whose key was removed. Throws on an unreadable store.
SourceState LoadSourceState(std::string_view kindName);
// Writes every field; throws on a store that cannot be written.
void SaveSourceState(std::string_view kindName, const SourceState& state);

// The current time as UTC ISO 8601, e.g. "2026-12-16T07:30:40Z".
std::string UtcNow();

}  // namespace orbitrove::update
