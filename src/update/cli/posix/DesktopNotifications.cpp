// Desktop notifications through the freedesktop Notifications service on the session bus.
#include <systemd/sd-bus.h>

#include <cstdint>

#include "update/cli/DesktopNotifications.h"

namespace orbitrove::update::cli {

namespace {

constexpr std::uint64_t kCallTimeoutMicroseconds = 5'000'000;  // a hung notification daemon holds no run up

// Notification servers read the body as a small markup language.
std::string MarkupText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

class SdBusSender : public NotificationSender {
public:
    void send(const Notification& notification) noexcept override {
        sd_bus* bus = nullptr;
        if (sd_bus_open_user(&bus) < 0)
            return;  // no session bus: no desktop to tell
        sd_bus_set_method_call_timeout(bus, kCallTimeoutMicroseconds);
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        const std::uint8_t urgency = notification.urgent ? 2 : 1;  // critical stays until read
        const std::string body = MarkupText(notification.body);
        sd_bus_call_method(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                           "org.freedesktop.Notifications", "Notify", &error, &reply, "susssasa{sv}i", "Orbitrove",
                           std::uint32_t{0}, "com.vantrell.orbitrove", notification.summary.c_str(), body.c_str(), 0,
                           2, "urgency", "y", urgency, "desktop-entry", "s", "com.vantrell.orbitrove", std::int32_t{-1});
        // No notification service is no failure of the run: nothing is said.
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
        sd_bus_flush_close_unref(bus);
    }
};

}  // namespace

std::unique_ptr<NotificationSender> DesktopNotifications() { return std::make_unique<SdBusSender>(); }

}  // namespace orbitrove::update::cli
