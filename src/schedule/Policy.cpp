/*
 * Decides whether a source may be asked now, and turns each reply into the record that the next
 * decision reads. Decide only reads that record: force wins, then a hold, then the interval since
 * the last attempt. RecordReply writes the attempt and sets, clears or keeps the hold, which
 * ParseRetryAfter can lengthen. The date parsers meet in Compose, which checks calendar and clock,
 * and malformed text comes back as an empty optional. The current time is an argument throughout.
 */
#include "schedule/Policy.h"

#include "schedule/DisplayTime.h"
#include "text/Digits.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace orbitrove::schedule {

using namespace std::chrono;

namespace {

// Callers pass at most nine digits (AllDigits and a size check first), so the value fits an int.
int ToInt(std::string_view digits) {
    int value = 0;
    for (char c : digits.substr(0, 9))
        value = value * 10 + (c - '0');
    return value;
}

// The match is case-sensitive, and the result counts from 1, as std::chrono::month does.
std::optional<unsigned> MonthNamed(std::string_view name) {
    static constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (unsigned i = 0; i < kMonths.size(); ++i)
        if (name == kMonths[i])
            return i + 1;
    return std::nullopt;
}

// "hh:mm:ss"
std::optional<seconds> TimeOfDay(std::string_view text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return std::nullopt;
    const std::string_view h = text.substr(0, 2), m = text.substr(3, 2), s = text.substr(6, 2);
    if (!text::AllDigits(h) || !text::AllDigits(m) || !text::AllDigits(s))
        return std::nullopt;
    const int hh = ToInt(h), mm = ToInt(m), ss = ToInt(s);
    // Second 60, the notation of a leap second, passes; as the parts are simply added, 23:59:60
    // becomes midnight of the next day.
    if (hh > 23 || mm > 59 || ss > 60)
        return std::nullopt;
    return hours(hh) + minutes(mm) + seconds(ss);
}

std::optional<TimePoint> Compose(int y, unsigned mon, std::string_view day, std::string_view time) {
    if (!text::AllDigits(day) || day.size() > 2)
        return std::nullopt;
    const year_month_day date{year(y), month(mon), std::chrono::day(unsigned(ToInt(day)))};
    const std::optional<seconds> clock = TimeOfDay(time);
    // year_month_day stores impossible dates without complaint, so ok() is what turns away day 0
    // or 31 February.
    if (!date.ok() || !clock)
        return std::nullopt;
    return TimePoint(sys_days(date)) + *clock;
}

// A run of separators counts as one and gives no empty word, so the double space in "Nov  6" does
// not change the word count. The views point into text and must not outlive it.
std::vector<std::string_view> Words(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(separators, at);
        if (start == std::string_view::npos)
            break;
        std::size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos)
            end = text.size();
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

std::optional<TimePoint> ParseHttpDate(std::string_view text) {
    // With the hyphen as a separator, "06-Nov-94" splits into three words, so both GMT forms give
    // six: weekday, day, month, year, time, zone. The weekday is not compared with the date.
    const std::vector<std::string_view> words = Words(text, " ,-");
    // IMF-fixdate "Sun, 06 Nov 1994 08:49:37 GMT" and RFC 850 "Sunday, 06-Nov-94 08:49:37 GMT"
    if (words.size() == 6 && words[5] == "GMT") {
        const std::optional<unsigned> mon = MonthNamed(words[2]);
        // Two digits (RFC 850) or four: a longer year is malformed, and is never read as a number.
        const std::string_view digits = words[3];
        if (!mon || !text::AllDigits(digits) || (digits.size() != 2 && digits.size() != 4))
            return std::nullopt;
        int y = ToInt(digits);
        // The pivot is 70: 69 becomes 2069 and 94 becomes 1994.
        if (digits.size() == 2)
            y += y < 70 ? 2000 : 1900;
        return Compose(y, *mon, words[1], words[4]);
    }
    // asctime "Sun Nov  6 08:49:37 1994"
    if (words.size() == 5) {
        const std::optional<unsigned> mon = MonthNamed(words[1]);
        if (!mon || !text::AllDigits(words[4]) || words[4].size() != 4)
            return std::nullopt;
        return Compose(ToInt(words[4]), *mon, words[2], words[3]);
    }
    return std::nullopt;
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<TimePoint> ParseRetryAfter(std::string_view value, TimePoint now) {
    value = TrimSpaces(value);
    if (text::AllDigits(value)) {
        // ToInt reads no more than nine digits, so a longer number goes straight to the cap. Nine
        // digits fit, and 999999999 seconds is then cut to seven days.
        if (value.size() > 9)
            return now + kLongestHold;
        return now + std::min(seconds(ToInt(value)), kLongestHold);
    }
    const std::optional<TimePoint> when = ParseHttpDate(value);
    if (!when)
        return std::nullopt;
    // Only the far end is clamped; a date already past is returned as it is.
    return std::min(*when, now + kLongestHold);
}

std::string FormatUtc(TimePoint time) {
    // floor rounds towards the past, where a plain cast would round towards zero, so the clock
    // part is not negative before 1970: one second earlier gives 1969-12-31 and 23:59:59.
    const sys_days day = floor<days>(time);
    const year_month_day date(day);
    const hh_mm_ss<seconds> clock(time - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), int(clock.hours().count()), int(clock.minutes().count()),
                  int(clock.seconds().count()));
    return text;
}

std::optional<TimePoint> ParseUtc(std::string_view text) {
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[19] != 'Z')
        return std::nullopt;
    const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
    if (!text::AllDigits(y) || !text::AllDigits(m))
        return std::nullopt;
    const int mon = ToInt(m);
    if (mon < 1 || mon > 12)
        return std::nullopt;
    return Compose(ToInt(y), unsigned(mon), d, text.substr(11, 8));
}

Decision Decide(const SourceRecord& record, TimePoint now, const PolicySettings& settings) {
    Decision decision;
    if (settings.force) {
        decision.fetch = true;
        return decision;
    }
    // The comparison is strict, so at heldUntil itself the hold is over. Testing it before the
    // interval makes the message give the hold's reason when both apply.
    if (record.heldUntil && now < *record.heldUntil) {
        decision.notBefore = record.heldUntil;
        decision.message = "held back until " + DisplayTime(*record.heldUntil) + " (" +
                           (record.holdReason.empty() ? std::string("refused") : record.holdReason) + ")";
        return decision;
    }
    // An attempt later than now means the clock was set back since: waiting for it could take
    // years, so the interval counts as over.
    if (record.lastAttempt && *record.lastAttempt <= now && now < *record.lastAttempt + settings.minimumInterval) {
        // With the default two hours, an attempt at 08:00 makes 09:59 too early and 10:00 due.
        decision.notBefore = *record.lastAttempt + settings.minimumInterval;
        decision.message = "due at " + DisplayTime(*decision.notBefore);
        return decision;
    }
    decision.fetch = true;
    return decision;
}

bool AsksForLater(const Reply& reply) {
    // The status check in the last part leaves out an attempt without a reply. A 404 with the
    // header counts; a bare 403 does not.
    return reply.status == 429 || reply.status == 503 || (reply.status != 0 && reply.retryAfter.has_value());
}

void RecordReply(SourceRecord& record, const Reply& reply, TimePoint now, const PolicySettings& settings) {
    // Written for each outcome, a missing reply included, because Decide spaces the next try from
    // it.
    record.lastAttempt = now;
    record.lastStatus = reply.status;
    if (!reply.redirectLoop && (reply.status == 200 || reply.status == 304)) {
        record.lastSuccess = now;
        record.heldUntil.reset();
        record.holdReason.clear();
        return;
    }
    // Leaves an earlier hold and its reason untouched.
    if (reply.status == 0 && !reply.redirectLoop)
        return;
    // This is the shortest hold, and the header can only extend it. With the defaults, a
    // Retry-After of 3600 still holds for 24 hours, 172800 holds for 48, and a malformed one
    // changes nothing.
    TimePoint until = now + settings.holdAfterRefusal;
    if (reply.retryAfter)
        if (const std::optional<TimePoint> asked = ParseRetryAfter(*reply.retryAfter, now); asked && *asked > until)
            until = *asked;
    record.heldUntil = until;
    record.holdReason = reply.redirectLoop ? "redirect loop" : "HTTP " + std::to_string(reply.status);
}

}  // namespace orbitrove::schedule
