// Windows has no desktop notification service the updater can reach without a window of its
// own: a scheduled run's outcome is kept in last-run.log instead, which --status shows.
#include "update/cli/DesktopNotifications.h"

namespace orbitrove::update::cli {

namespace {

class SilentSender : public NotificationSender {
public:
    void send(const Notification&) noexcept override {}
};

}  // namespace

std::unique_ptr<NotificationSender> DesktopNotifications() { return std::make_unique<SilentSender>(); }

}  // namespace orbitrove::update::cli
