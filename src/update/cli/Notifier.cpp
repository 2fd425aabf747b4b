/*
 * Turns update reports into desktop messages; sending them is left to the caller. NotificationFor
 * speaks of one catalogue and only when its state changes, by comparing the outcome with
 * wasFailing, while RunNotification lists every report and counts those not current. The remaining
 * two cover a run that stopped early or waits for the lock.
 */
#include "update/cli/Notifier.h"

#include "fs/Files.h"
#include "schedule/Policy.h"
#include "text/PrintSafe.h"
#include "update/cli/ReportText.h"

namespace orbitrove::update::cli {

namespace {

bool Failing(CatalogueOutcome outcome) { return outcome == CatalogueOutcome::Failed || outcome == CatalogueOutcome::HeldBack; }

std::string FileOf(const UpdateReport& report) {
    const auto slash = report.file.find_last_of('/');
    return text::PrintableText(slash == std::string::npos ? report.file : report.file.substr(slash + 1));
}

// Why a catalogue the run did not fetch is not current either; empty when it is.
std::string NotCurrentBecause(const UpdateReport& report) {
    switch (report.outcome) {
    case CatalogueOutcome::Updated:
    case CatalogueOutcome::NotModified: return {};
    case CatalogueOutcome::NotDue:
        // A missing file outranks an earlier failure as the reason; with the file present and no
        // failure before, the empty text counts as current.
        if (!fs::RegularFileSize(report.file))
            return "there is no file yet";
        return report.wasFailing ? "its last attempt failed" : "";
    case CatalogueOutcome::HeldBack:
    case CatalogueOutcome::Failed: break;
    }
    // Only its being non-empty matters: RunNotification prints the reason for not-due catalogues
    // alone.
    return "failed";
}

}  // namespace

std::optional<Notification> NotificationFor(const UpdateReport& report) {
    // NotDue is neither failing nor recovered, so it yields no message, and a HeldBack after a
    // failed run stays silent because wasFailing is already set.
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
        const std::string why = NotCurrentBecause(report);
        failed += !why.empty();
        // A not-due catalogue without a file counts as not updated but is not urgent. One Updated,
        // one Failed and one such report give "2 of 3 catalogues not updated", urgent because of
        // the failure.
        notification.urgent = notification.urgent || Failing(report.outcome);
        notification.body += (notification.body.empty() ? "" : "\n") + ReportLine(report);
        if (report.outcome == CatalogueOutcome::NotDue && !why.empty())
            notification.body += " (" + why + ")";
    }
    notification.summary = failed == 0 ? "Catalogues up to date"
                                       : std::to_string(failed) + " of " + std::to_string(reports.size()) +
                                             (reports.size() == 1 ? " catalogue" : " catalogues") + " not updated";
    return notification;
}

Notification StoppedNotification(const std::string& reason) {
    return Notification{"Catalogues not updated", text::PrintableText(reason), true};
}

Notification WaitingNotification(const std::string& lockPath) {
    return Notification{"Catalogue update waiting",
                        "Another run is in progress (it holds " + text::PrintableText(lockPath) +
                            "); this one starts when it has finished.",
                        false};
}

}  // namespace orbitrove::update::cli
