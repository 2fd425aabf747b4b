#pragma once
// Telling the desktop: through the freedesktop Notifications service on Linux
// (posix/DesktopNotifications.cpp); on Windows nothing is sent and last-run.log keeps the outcome
// (windows/DesktopNotifications.cpp).
#include <memory>
#include <string>

namespace orbitrove::update::cli {

struct Notification {
    std::string summary;  // one short line, escaped (PrintSafe.h)
    std::string body;     // plain text, escaped (PrintSafe.h); the sender adds what its markup needs
    bool urgent = false;  // a failure rather than good news
};

class NotificationSender {
public:
    virtual ~NotificationSender() = default;
    // Never throws and never blocks past the sender's deadline: with no desktop to tell, or one
    // that does not answer in time, nothing happens.
    virtual void send(const Notification& notification) noexcept = 0;
};

// The platform's sender.
std::unique_ptr<NotificationSender> DesktopNotifications();

}  // namespace orbitrove::update::cli
