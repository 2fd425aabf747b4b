/*
 * Turns a UTC time into text for a person, either as UTC or shifted by an offset. An absent offset
 * means UTC; a present one, even zero, counts as local time, and DisplayTime and DisplayZoneNote
 * show it with its sign. Only the one-argument DisplayTime looks the offset up; the others use
 * what the caller passes.
 */
#include <cstdio>
#include <cstdlib>

#include "schedule/DisplayTime.h"

namespace orbitrove::schedule {

namespace {

using namespace std::chrono;

std::string Offset(minutes offset) {
    char text[32];  // room for any count of hours, so the text is never cut
    // The sign is printed apart from the digits, since dividing a negative count would give both
    // parts a minus: -210 minutes becomes 210 and reads "UTC-03:30".
    const long total = std::labs(long(offset.count()));
    std::snprintf(text, sizeof text, "UTC%c%02ld:%02ld", offset.count() < 0 ? '-' : '+', total / 60, total % 60);
    return text;
}

}  // namespace

std::string DisplayTime(TimePoint time) { return DisplayTime(time, DisplayOffset(time)); }

std::string DisplayTime(TimePoint time, std::optional<minutes> offset) {
    if (!offset)
        return FormatUtc(time);
    const TimePoint local = time + *offset;
    const sys_days day = floor<days>(local);
    const year_month_day date(day);
    const hh_mm_ss<seconds> clock(local - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), int(clock.hours().count()), int(clock.minutes().count()));
    return std::string(text) + " (" + Offset(*offset) + ")";
}

std::string ShortDisplayTime(TimePoint time, TimePoint now, std::optional<minutes> offset) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const minutes shift = offset.value_or(minutes(0));
    const TimePoint local = time + shift;
    const sys_days day = floor<days>(local);
    const year_month_day date(day);
    // now is shifted as well, so both years are taken in the same zone: at +60 minutes,
    // 2026-12-31T23:30Z already belongs to 2027.
    const year_month_day today(floor<days>(now + shift));
    char text[32];
    if (date.year() != today.year()) {
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()),
                      unsigned(date.day()));
    } else {
        const hh_mm_ss<seconds> clock(local - day);
        std::snprintf(text, sizeof text, "%s %02u %02d:%02d", kMonths[unsigned(date.month()) - 1],
                      unsigned(date.day()), int(clock.hours().count()), int(clock.minutes().count()));
    }
    return text;
}

std::string DisplayZoneNote(std::optional<minutes> offset) {
    return offset ? "Times are local time (" + Offset(*offset) + ")." : std::string("Times are UTC.");
}

}  // namespace orbitrove::schedule
