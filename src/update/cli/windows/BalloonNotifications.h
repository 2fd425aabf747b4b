#pragma once
// Notifications on Windows: a balloon from the notification area (a toast on Windows 10 and
// later), shown from a hidden window of this process. A run that cannot show one (nobody is
// logged on, or there is no taskbar) keeps it in a file of pending notices, and the next run that
// can show it does, first.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "update/cli/Notifier.h"

namespace orbitrove::update::cli {

// Shows the notices, in order; false when no desktop could show them. Never throws.
using NoticeDisplay = std::function<bool(const std::vector<Notification>&)>;

// A sender that gathers what a run sends and, when the run ends (its destruction), hands the
// pending notices and then the run's own to display; what display could not show is kept in
// pendingFile (written through a staging file) for the next run.
std::unique_ptr<NotificationSender> PendingAwareNotifications(NoticeDisplay display, std::string pendingFile);

// The notification area's balloons, each shown for at most linger, or until the user closes it.
bool ShowBalloons(const std::vector<Notification>& notices, std::chrono::milliseconds linger);

// %LOCALAPPDATA%\Orbitrove\pending-notices.txt, beside the run lock and last-run.log.
std::string PendingNoticesPath();

// The file's text for notices and back; a line that is not a notice is left out.
std::string NoticesText(const std::vector<Notification>& notices);
std::vector<Notification> NoticesFromText(const std::string& text);

}  // namespace orbitrove::update::cli
