#pragma once
// The Linux notification sender, with the deadline a test shortens. DesktopNotifications()
// gives it with kNotificationDeadline.
#include <chrono>
#include <memory>

#include "update/cli/DesktopNotifications.h"

namespace orbitrove::update::cli {

// The whole exchange of one notification (connecting, authenticating, asking the service's
// capabilities, the call) ends by then: a session bus that accepts and never answers holds
// no run up. After one such silence the sender sends nothing more in this run.
inline constexpr std::chrono::milliseconds kNotificationDeadline{5000};

std::unique_ptr<NotificationSender> SessionBusNotifications(std::chrono::milliseconds deadline);

}  // namespace orbitrove::update::cli
