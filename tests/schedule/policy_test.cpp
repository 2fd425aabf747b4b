#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "schedule/DisplayTime.h"
#include "schedule/Policy.h"

namespace policy_test {

using namespace orbitrove::schedule;
using namespace std::chrono;

TimePoint At(const char* utc) { return ParseUtc(utc).value(); }

const TimePoint kNow = At("2026-12-16T08:00:00Z");

TEST(Decide, FetchesSkipsOrHoldsBack) {
    SourceRecord fresh;
    SourceRecord recent;
    recent.lastAttempt = At("2026-12-16T06:30:00Z");
    SourceRecord old;
    old.lastAttempt = At("2026-12-16T05:59:59Z");
    SourceRecord future;
    future.lastAttempt = At("2036-12-16T06:30:00Z");
    SourceRecord held = old;
    held.heldUntil = At("2026-12-17T06:00:00Z");
    held.holdReason = "HTTP 429";
    SourceRecord holdOver = old;
    holdOver.heldUntil = At("2026-12-16T07:59:59Z");
    holdOver.holdReason = "HTTP 503";

    const struct {
        const char* name;
        const SourceRecord& record;
        bool force;
        bool fetch;
        std::string message;
    } cases[] = {
        {"never fetched", fresh, false, true, ""},
        {"within the interval", recent, false, false, "due at " + DisplayTime(At("2026-12-16T08:30:00Z"))},
        {"interval over", old, false, true, ""},
        {"last attempt ahead of the clock", future, false, true, ""},
        {"held back", held, false, false, "held back until " + DisplayTime(At("2026-12-17T06:00:00Z")) + " (HTTP 429)"},
        {"held back, forced", held, true, true, ""},
        {"within the interval, forced", recent, true, true, ""},
        {"hold over", holdOver, false, true, ""},
    };
    for (const auto& c : cases) {
        PolicySettings settings;
        settings.force = c.force;
        const Decision decision = Decide(c.record, kNow, settings);
        EXPECT_EQ(decision.fetch, c.fetch) << c.name;
        EXPECT_EQ(decision.message, c.message) << c.name;
    }
}

TEST(Decide, MinimumIntervalIsASetting) {
    SourceRecord record;
    record.lastAttempt = At("2026-12-16T07:00:00Z");
    PolicySettings settings;
    settings.minimumInterval = hours(6);
    EXPECT_EQ(Decide(record, kNow, settings).message, "due at " + DisplayTime(At("2026-12-16T13:00:00Z")));
    settings.minimumInterval = minutes(30);
    EXPECT_TRUE(Decide(record, kNow, settings).fetch);
}

TEST(RecordReply, HoldsBackAfterARefusalForADayOrTheLongerRetryAfter) {
    const struct {
        const char* name;
        int status;
        bool redirectLoop;
        const char* retryAfter;  // null: no header
        std::optional<TimePoint> heldUntil;
        std::string reason;
    } cases[] = {
        {"200", 200, false, nullptr, std::nullopt, ""},
        {"304", 304, false, nullptr, std::nullopt, ""},
        {"no reply", 0, false, nullptr, std::nullopt, ""},
        {"403", 403, false, nullptr, At("2026-12-17T08:00:00Z"), "HTTP 403"},
        {"429, shorter Retry-After", 429, false, "60", At("2026-12-17T08:00:00Z"), "HTTP 429"},
        {"429, longer Retry-After", 429, false, "172800", At("2026-12-18T08:00:00Z"), "HTTP 429"},
        {"503, Retry-After date", 503, false, "Sat, 19 Dec 2026 12:00:00 GMT", At("2026-12-19T12:00:00Z"), "HTTP 503"},
        {"500, malformed Retry-After", 500, false, "soon", At("2026-12-17T08:00:00Z"), "HTTP 500"},
        {"redirect loop", 301, true, nullptr, At("2026-12-17T08:00:00Z"), "redirect loop"},
    };
    for (const auto& c : cases) {
        Reply reply;
        reply.status = c.status;
        reply.redirectLoop = c.redirectLoop;
        if (c.retryAfter)
            reply.retryAfter = c.retryAfter;
        SourceRecord record;
        record.lastSuccess = At("2026-12-01T00:00:00Z");
        RecordReply(record, reply, kNow, PolicySettings{});
        EXPECT_EQ(record.lastAttempt, kNow) << c.name;
        EXPECT_EQ(record.lastStatus, c.status) << c.name;
        EXPECT_EQ(record.heldUntil, c.heldUntil) << c.name;
        EXPECT_EQ(record.holdReason, c.reason) << c.name;
        const bool success = c.status == 200 || c.status == 304;
        EXPECT_EQ(record.lastSuccess, success ? kNow : At("2026-12-01T00:00:00Z")) << c.name;
    }
}

// A forced run that succeeds ends the hold; every run before it says so.
TEST(RecordReply, ASuccessfulForcedRunLiftsTheHold) {
    SourceRecord record;
    Reply refused;
    refused.status = 429;
    RecordReply(record, refused, kNow, PolicySettings{});
    EXPECT_EQ(Decide(record, kNow + hours(3), PolicySettings{}).message,
              "held back until " + DisplayTime(At("2026-12-17T08:00:00Z")) + " (HTTP 429)");
    PolicySettings force;
    force.force = true;
    ASSERT_TRUE(Decide(record, kNow + hours(3), force).fetch);
    Reply ok;
    ok.status = 200;
    RecordReply(record, ok, kNow + hours(3), force);
    EXPECT_FALSE(record.heldUntil);
    EXPECT_EQ(Decide(record, kNow + hours(5), PolicySettings{}).fetch, true);
}

TEST(ParseRetryAfter, BothForms) {
    const struct {
        const char* value;
        std::optional<TimePoint> when;
    } cases[] = {
        {"120", kNow + seconds(120)},
        {" 0 ", kNow},
        {"Wed, 16 Dec 2026 09:30:00 GMT", At("2026-12-16T09:30:00Z")},
        {"Wednesday, 16-Dec-26 09:30:00 GMT", At("2026-12-16T09:30:00Z")},
        {"Wed Dec 16 09:30:00 2026", At("2026-12-16T09:30:00Z")},
        {"Wed Dec  6 09:30:00 2026", At("2026-12-06T09:30:00Z")},
        {"99999999999999999999", kNow + hours(24 * 7)},  // clamped, no overflow
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
        {"", std::nullopt},
        {"Wed, 31 Feb 2026 09:30:00 GMT", std::nullopt},
        {"Wed, 16 Dec 2026 25:30:00 GMT", std::nullopt},
        {"Wed, 16 Foo 2026 09:30:00 GMT", std::nullopt},
        {"Wed, 16 Dec 2026 09:30:00 CET", std::nullopt},
        // Years: far ahead is clamped like a long delay; more digits than the grammar has are
        // malformed and never read as a number (this one overflowed an int).
        {"Fri, 31 Dec 9999 23:59:59 GMT", kNow + hours(24 * 7)},
        {"Wed, 01 Oct 20266666666666 08:00:00 GMT", std::nullopt},
        {"Wed, 01 Oct 99999 08:00:00 GMT", std::nullopt},
        {"Wed, 01 Oct 026 08:00:00 GMT", std::nullopt},
        {"Wed Oct  1 08:00:00 20266666666666", std::nullopt},
        {"Wed, 001 Oct 2026 08:00:00 GMT", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseRetryAfter(c.value, kNow), c.when) << c.value;
}

TEST(Utc, RoundTripsAndRefusesOtherText) {
    EXPECT_EQ(FormatUtc(At("2026-02-28T23:59:59Z")), "2026-02-28T23:59:59Z");
    EXPECT_EQ(FormatUtc(sys_days(year(2000) / 1 / 1) + hours(1)), "2000-01-01T01:00:00Z");
    for (const char* text : {"2026-02-30T00:00:00Z", "2026-12-16 08:00:00Z", "2026-12-16T08:00:00", "", "2026-13-01T00:00:00Z"})
        EXPECT_FALSE(ParseUtc(text)) << text;
}

}  // namespace policy_test
