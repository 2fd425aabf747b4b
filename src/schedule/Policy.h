#pragma once
// Polite fetching, per source: never the same source twice within the minimum interval, and
// after a refusal (403, 429, 5xx, a redirect loop) hands off until a person forces a run or a
// day has passed, longer when the server's Retry-After asks for it, up to a week. Plain data in and out: the
// updater loads and saves the record; time is passed in, so tests choose it.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbitrove::schedule {

using Clock = std::chrono::system_clock;
using TimePoint = std::chrono::sys_seconds;

// What the updater keeps per source between runs.
struct SourceRecord {
    std::optional<TimePoint> lastAttempt;
    std::optional<TimePoint> lastSuccess;
    int lastStatus = 0;                  // HTTP status of the last reply; 0 when none came
    std::optional<TimePoint> heldUntil;  // no fetch before this, unless forced
    std::string holdReason;              // "HTTP 429", "redirect loop", ...
    std::optional<TimePoint> failingSince;  // the first of the failures since the last success

    // What the updater keeps beside the policy's part, so one record is the whole state.
    std::string source;        // the configured address the fields belong to
    std::string movedTo;       // where a permanent redirect sent source, once it delivered
    std::string file;          // the catalogue's path when the source was last asked
    std::string etag;          // validators of the file now in place
    std::string lastModified;
    std::uint64_t bytes = 0;    // size of the catalogue written last
    std::uint64_t records = 0;  // objects in it, counted in unit
    std::string unit;           // "element sets", "comets", "orbits"
    std::string outcome;        // "updated", "not modified", "failed"
    std::string reason;
};

// The longest a Retry-After holds a source: longer is a server's mistake, not a plan, and would
// silence the source for good.
inline constexpr std::chrono::seconds kLongestHold = std::chrono::hours(24 * 7);

struct PolicySettings {
    std::chrono::seconds minimumInterval = std::chrono::hours(2);
    std::chrono::seconds holdAfterRefusal = std::chrono::hours(24);
    bool force = false;
};

struct Decision {
    bool fetch = false;
    std::optional<TimePoint> notBefore;  // when skipped: the time the source may be asked again
    std::string message;                 // when skipped: "due at ..." or "held back until ... (reason)"
};

// Whether to ask the source now.
Decision Decide(const SourceRecord& record, TimePoint now, const PolicySettings& settings);

// What came back from one attempt.
struct Reply {
    int status = 0;             // 0: no reply at all (resolve, connect, TLS or time-out failure)
    bool redirectLoop = false;  // the redirect limit was reached
    std::optional<std::string> retryAfter;  // the Retry-After header as sent
};

// A reply that asks to be asked again later (429, 503, or any with a Retry-After), rather
// than one that refuses the address.
bool AsksForLater(const Reply& reply);

// Records the attempt: its time and status, a success on 200 or 304, and the hold after any
// other reply (a redirect loop included). A failure without a reply holds nothing: the minimum
// interval already spaces the retries. A force run lifts an earlier hold when it succeeds.
void RecordReply(SourceRecord& record, const Reply& reply, TimePoint now, const PolicySettings& settings);

// Retry-After in either form: delta-seconds ("120") or an HTTP-date ("Wed, 21 Oct 2026
// 07:28:00 GMT", and the obsolete RFC 850 and asctime forms). The time it names, or nothing
// when the value is malformed. A time more than kLongestHold ahead is clamped to kLongestHold from
// now (more delta-seconds digits than fit are clamped too); a year of other than four digits (two
// in the RFC 850 form) is malformed, as the date grammar allows no other.
std::optional<TimePoint> ParseRetryAfter(std::string_view value, TimePoint now);

// UTC in ISO 8601, "2026-12-16T07:30:00Z": how the state stores times and the output shows them.
std::string FormatUtc(TimePoint time);
// The reverse of FormatUtc; nothing for any other text.
std::optional<TimePoint> ParseUtc(std::string_view text);

}  // namespace orbitrove::schedule
