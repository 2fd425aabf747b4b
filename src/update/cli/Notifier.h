#pragma once
// Desktop notifications for the runs nobody watches (the timer's): a source that newly fails or
// is held back is said once, and again when it recovers, never on every run. The sending is the
// platform's (DesktopNotifications.h).
#include <optional>
#include <string>
#include <vector>

#include "update/Updater.h"
#include "update/cli/DesktopNotifications.h"

namespace orbitrove::update::cli {

// What one catalogue's report should tell the desktop: a new failure or hold (the run before
// went well), or a recovery (the run before failed); nothing otherwise.
std::optional<Notification> NotificationFor(const UpdateReport& report);

// The whole run as one notification, for --notify: every catalogue's line. "Catalogues up to
// date" only when each one is: fetched now, or not due with its file on disk and no failure
// since; otherwise how many are not, a not-due one saying why.
Notification RunNotification(const std::vector<UpdateReport>& reports);

// For --notify, a run that ended before any catalogue's report: why (a setting, the run lock,
// an interruption).
Notification StoppedNotification(const std::string& reason);

// For --notify, the wait for another run's lock: the run is not lost, it comes later.
Notification WaitingNotification(const std::string& lockPath);

}  // namespace orbitrove::update::cli
