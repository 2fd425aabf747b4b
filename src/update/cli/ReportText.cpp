#include "update/cli/ReportText.h"

#include <cstdio>

#include "fs/Files.h"
#include "fs/Paths.h"
#include "text/PrintSafe.h"
#include "schedule/StatusTable.h"

namespace orbitrove::update::cli {

namespace {

using text::JsonString;

// Whether the catalogue is there: what a failure kept, if anything.
bool OnDisk(const UpdateReport& report) { return fs::RegularFileSize(report.file).has_value(); }

std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of(fs::kPathSeparator == '/' ? "/" : "/\\");  // the platform's separators
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string HumanSize(std::uint64_t bytes) {
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
    double size = static_cast<double>(bytes) / 1024;
    int unit = 0;
    while (size >= 1024 && unit < 3) {
        size /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", size, units[unit]);
    return text;
}

namespace {

// The line as the report's values make it; ReportLine makes it safe to print.
std::string RawLine(const UpdateReport& report) {
    std::string line = BaseName(report.file) + ": ";
    switch (report.outcome) {
    case CatalogueOutcome::Updated:
        line += "updated, " + HumanSize(report.bytes);
        if (report.validation.records > 0)
            line += ", " + schedule::GroupThousands(report.validation.records) + " " + report.validation.unit;
        line += " from " + report.source;
        break;
    case CatalogueOutcome::NotModified: line += "not modified at " + report.source; break;
    case CatalogueOutcome::NotDue: return line + "not due yet, " + report.reason;
    case CatalogueOutcome::HeldBack:
        return line + report.reason + " after its last reply; " +
               (OnDisk(report) ? "the old file is kept" : "there is no file yet") + ", --force asks now (" +
               report.source + ")";
    case CatalogueOutcome::Failed:
        line += report.replaced   ? "failed"
                : OnDisk(report) ? "failed, old file kept"
                                 : "failed, there was no file before";
        // One address a line: a reason that names the source already says where.
        if (report.reason.find(report.source) == std::string::npos)
            line += " (" + report.source + ")";
        break;
    }
    if (!report.movedTo.empty())
        line += "; the source has moved permanently to " + report.movedTo +
                ", which later runs ask directly (the setting is left as it is)";
    if (!report.reason.empty())
        line += ": " + report.reason;
    return line;
}

}  // namespace

std::string ReportLine(const UpdateReport& report) { return text::PrintableText(RawLine(report)); }

std::string ReportJson(const UpdateReport& report) {
    std::string json = "{\"kind\":" + text::JsonString(report.kind) + ",\"file\":" + text::JsonString(report.file) +
                       ",\"outcome\":" + text::JsonString(std::string(OutcomeName(report.outcome))) +
                       ",\"bytes\":" + std::to_string(report.bytes) + ",\"source\":" + text::JsonString(report.source) +
                       ",\"reason\":" + text::JsonString(report.reason);
    if (!report.movedTo.empty())
        json += ",\"movedTo\":" + text::JsonString(report.movedTo);
    if (report.validation.records > 0)
        json += ",\"records\":" + std::to_string(report.validation.records) +
                ",\"unit\":" + text::JsonString(report.validation.unit);
    return json + "}";
}

}  // namespace orbitrove::update::cli
