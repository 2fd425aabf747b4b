#include "update/cli/Notifier.h"

#include "schedule/Policy.h"
#include "update/cli/ReportText.h"

namespace orbitrove::update::cli {

namespace {

bool Failing(CatalogueOutcome outcome) { return outcome == CatalogueOutcome::Failed || outcome == CatalogueOutcome::HeldBack; }

std::string FileOf(const UpdateReport& report) {
    const auto slash = report.file.find_last_of('/');
    return slash == std::string::npos ? report.file : report.file.substr(slash + 1);
}

}  // namespace

std::optional<Notification> NotificationFor(const UpdateReport& report) {
    const bool recovered = report.outcome == CatalogueOutcome::Updated || report.outcome == CatalogueOutcome::NotModified;
    if (Failing(report.outcome) && !report.wasFailing) {
        Notification notification{FileOf(report) + " could not be updated", ReportLine(report), true};
        if (report.failingSince)
            notification.body += "\nFailing since " + schedule::FormatUtc(*report.failingSince) + ".";
        return notification;
    }
    if (recovered && report.wasFailing)
        return Notification{FileOf(report) + " is being updated again", ReportLine(report), false};
    return std::nullopt;
}

Notification RunNotification(const std::vector<UpdateReport>& reports) {
    Notification notification;
    std::size_t failed = 0;
    for (const UpdateReport& report : reports) {
        failed += Failing(report.outcome);
        notification.body += (notification.body.empty() ? "" : "\n") + ReportLine(report);
    }
    notification.urgent = failed > 0;
    notification.summary = failed == 0 ? "Catalogues up to date"
                                       : std::to_string(failed) + " of " + std::to_string(reports.size()) +
                                             (reports.size() == 1 ? " catalogue" : " catalogues") + " not updated";
    return notification;
}

}  // namespace orbitrove::update::cli
