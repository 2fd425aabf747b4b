#include "schedule/StatusTable.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "schedule/DisplayTime.h"
#include "text/PrintSafe.h"

namespace orbitrove::schedule {

namespace {

constexpr std::size_t kColumns = 5;
using Line = std::array<std::string, kColumns>;

// Characters as a terminal shows them: UTF-8 continuation bytes take no room.
std::size_t Width(const std::string& text) {
    std::size_t width = 0;
    for (unsigned char c : text)
        width += (c & 0xC0) != 0x80;
    return width;
}

// Empty when the last attempt went well.
std::string LastError(const StatusRow& row, TimePoint now) {
    if (!row.failingSince)
        return text::PrintableText(row.lastError);
    const std::string howLong =
        "failing for " + HowLong(std::chrono::duration_cast<std::chrono::seconds>(now - *row.failingSince));
    return row.lastError.empty() ? howLong : text::PrintableText(row.lastError) + "; " + howLong;
}

}  // namespace

std::string HowLong(std::chrono::seconds duration) {
    using namespace std::chrono;
    const auto count = [](long n, const char* unit) {
        return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
    };
    if (duration >= days(2))
        return count(duration_cast<days>(duration).count(), "day");
    if (duration >= hours(2))
        return count(duration_cast<hours>(duration).count(), "hour");
    return count(std::max<long>(1, duration_cast<minutes>(duration).count()), "minute");
}

std::string GroupThousands(std::uint64_t value) {
    std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ' ';
        grouped += digits[i];
    }
    return grouped;
}

std::string HumanSize(std::uint64_t bytes) {
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = double(bytes) / 1024;
    std::size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return text;
}

std::string FormatStatusTable(const std::vector<StatusRow>& rows, TimePoint now) {
    return FormatStatusTable(rows, now, DisplayOffset(now));
}

std::string FormatStatusTable(const std::vector<StatusRow>& rows, TimePoint now,
                              std::optional<std::chrono::minutes> offset) {
    // The last errors go below the table, one a line: they are as long as a server makes them,
    // and beside the columns they would wrap every row of an 80-column console.
    std::vector<Line> lines{{"file", "size", "objects", "last success", "next due"}};
    std::string errors;
    for (const StatusRow& row : rows) {
        lines.push_back({
            text::PrintableText(row.file),
            row.size ? HumanSize(*row.size) : "missing",
            row.objects ? GroupThousands(*row.objects) + " " + text::PrintableText(row.unit) : "-",
            row.lastSuccess ? ShortDisplayTime(*row.lastSuccess, now, offset) : "never",
            row.nextDue && *row.nextDue > now ? ShortDisplayTime(*row.nextDue, now, offset) : "now",
        });
        if (const std::string error = LastError(row, now); !error.empty())
            errors += "  " + lines.back()[0] + ": " + error + "\n";
    }
    std::array<std::size_t, kColumns> widths{};
    for (const Line& line : lines)
        for (std::size_t i = 0; i < kColumns; ++i)
            widths[i] = std::max(widths[i], Width(line[i]));
    std::string table;
    for (const Line& line : lines) {
        for (std::size_t i = 0; i < kColumns; ++i) {
            // Sizes read best right-aligned; the rest left-aligned.
            const std::size_t padding = widths[i] - Width(line[i]);
            if (i == 1)
                table.append(padding, ' ').append(line[i]);
            else if (i + 1 < kColumns)
                table.append(line[i]).append(padding, ' ');
            else
                table.append(line[i]);
            if (i + 1 < kColumns)
                table += "  ";
        }
        table += "\n";
    }
    table += DisplayZoneNote(offset) + "\n";
    if (!errors.empty())
        table += "Last errors:\n" + errors;
    return table;
}

}  // namespace orbitrove::schedule
