// Desktop notifications through the freedesktop Notifications service on the session bus.
#include "update/cli/posix/SdBusNotifications.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "update/cli/DesktopNotifications.h"

namespace orbitrove::update::cli {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// The icon's name as the package installs it (hicolor/*/apps/orbitrove), and the desktop entry.
constexpr const char* kIcon = "orbitrove";
constexpr const char* kDesktopEntry = "com.vantrell.orbitrove";

// For a service that reads the body as its small markup language ("body-markup").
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

enum class Answer { Reply, Failed, Silence };

struct Pending {
    sd_bus_message* reply = nullptr;
};

int OnReply(sd_bus_message* message, void* userdata, sd_bus_error*) {
    static_cast<Pending*>(userdata)->reply = sd_bus_message_ref(message);
    return 0;
}

// One call and its reply, with everything the bus still has to do before it (connecting,
// authenticating, saying hello) inside the same deadline; sd-bus's own waits have none short
// enough. reply, when Answer::Reply, is the caller's to unref.
Answer Call(sd_bus* bus, sd_bus_message* call, Clock::time_point deadline, sd_bus_message*& reply) {
    const auto microsecondsLeft = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        return static_cast<std::uint64_t>(std::max<std::int64_t>(left, 1));
    };
    Pending pending;
    sd_bus_slot* slot = nullptr;
    if (sd_bus_call_async(bus, &slot, call, OnReply, &pending, microsecondsLeft()) < 0)
        return Answer::Failed;
    Answer answer = Answer::Reply;
    while (!pending.reply) {
        const int processed = sd_bus_process(bus, nullptr);
        if (processed < 0) {
            answer = Answer::Failed;
            break;
        }
        if (processed > 0)
            continue;
        if (Clock::now() >= deadline) {
            answer = Answer::Silence;
            break;
        }
        if (const int waited = sd_bus_wait(bus, microsecondsLeft()); waited < 0 && waited != -EINTR) {
            answer = Answer::Failed;
            break;
        }
    }
    sd_bus_slot_unref(slot);
    if (answer == Answer::Reply && sd_bus_message_is_method_error(pending.reply, nullptr)) {
        // sd-bus answers its own timeout with an error reply: that is the silence again.
        answer = Clock::now() >= deadline ? Answer::Silence : Answer::Failed;
    }
    if (answer != Answer::Reply) {
        sd_bus_message_unref(pending.reply);
        return answer;
    }
    reply = pending.reply;
    return answer;
}

class SdBusSender : public NotificationSender {
public:
    explicit SdBusSender(std::chrono::milliseconds deadline) : deadline_(deadline) {}

    void send(const Notification& notification) noexcept override {
        if (silent_)
            return;
        sd_bus* bus = nullptr;
        if (sd_bus_open_user(&bus) < 0)
            return;  // no session bus: no desktop to tell
        const Clock::time_point deadline = Clock::now() + deadline_;
        bool markup = false;
        Answer answer = askMarkup(bus, deadline, markup);
        if (answer != Answer::Silence)
            answer = notify(bus, deadline, notification, markup);
        // A bus or service that lets the deadline pass would do so again: the run's later
        // notifications are not sent.
        silent_ = answer == Answer::Silence;
        // Not sd_bus_flush_close_unref: its flush waits for the authentication without a
        // deadline. Every call made was answered, or is given up on.
        sd_bus_close_unref(bus);
    }

private:
    // Whether the service reads markup in the body ("body-markup" among its capabilities).
    // A service that cannot say is sent plain text.
    static Answer askMarkup(sd_bus* bus, Clock::time_point deadline, bool& markup) {
        sd_bus_message* call = nullptr;
        if (sd_bus_message_new_method_call(bus, &call, kService, kPath, kService, "GetCapabilities") < 0)
            return Answer::Failed;
        sd_bus_message* reply = nullptr;
        const Answer answer = Call(bus, call, deadline, reply);
        sd_bus_message_unref(call);
        if (answer != Answer::Reply)
            return answer;
        char** capabilities = nullptr;
        if (sd_bus_message_read_strv(reply, &capabilities) >= 0 && capabilities) {
            for (char** at = capabilities; *at; ++at) {
                markup = markup || std::string(*at) == "body-markup";
                free(*at);
            }
            free(capabilities);
        }
        sd_bus_message_unref(reply);
        return answer;
    }

    static Answer notify(sd_bus* bus, Clock::time_point deadline, const Notification& notification, bool markup) {
        const std::uint8_t urgency = notification.urgent ? 2 : 1;  // critical stays until read
        const std::string body = markup ? MarkupText(notification.body) : notification.body;
        sd_bus_message* call = nullptr;
        if (sd_bus_message_new_method_call(bus, &call, kService, kPath, kService, "Notify") < 0)
            return Answer::Failed;
        Answer answer = Answer::Failed;
        if (sd_bus_message_append(call, "susssasa{sv}i", "Orbitrove", std::uint32_t{0}, kIcon,
                                  notification.summary.c_str(), body.c_str(), 0, 2, "urgency", "y", urgency,
                                  "desktop-entry", "s", kDesktopEntry, std::int32_t{-1}) >= 0) {
            sd_bus_message* reply = nullptr;
            answer = Call(bus, call, deadline, reply);
            sd_bus_message_unref(reply);
        }
        sd_bus_message_unref(call);
        return answer;
    }

    std::chrono::milliseconds deadline_;
    bool silent_ = false;
};

}  // namespace

std::unique_ptr<NotificationSender> SessionBusNotifications(std::chrono::milliseconds deadline) {
    return std::make_unique<SdBusSender>(deadline);
}

std::unique_ptr<NotificationSender> DesktopNotifications() { return SessionBusNotifications(kNotificationDeadline); }

}  // namespace orbitrove::update::cli
