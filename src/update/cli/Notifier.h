#pragma once
// Desktop notifications for the runs nobody watches (the timer's): a source that newly fails or
// is held back is said once, and again when it recovers, never on every run. The sending is
// behind NotificationSender so each platform supplies its own (sd-bus on Linux).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "update/Updater.h"

namespace orbitrove::update::cli {

struct Notification {
    std::string summary;  // one short line, escaped (PrintSafe.h)
    std::string body;     // plain text, escaped (PrintSafe.h); the sender adds what its markup needs
    bool urgent = false;  // a failure rather than good news
};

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

class NotificationSender {
public:
    virtual ~NotificationSender() = default;
    // Never throws and never blocks past the sender's deadline: with no desktop to tell, or one
    // that does not answer in time, nothing happens.
    virtual void send(const Notification& notification) noexcept = 0;
};

// The platform's sender; defined by the one implementation file the build picks.
std::unique_ptr<NotificationSender> DesktopNotifications();

}  // namespace orbitrove::update::cli
