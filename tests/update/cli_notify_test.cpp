// Desktop notifications: which reports the desktop hears of (a new failure, a recovery, never
// the same news on every run), and the Notify calls a run makes on a private session bus.
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "UpdaterFixture.h"
#include "update/cli/Notifier.h"

extern char** environ;

namespace orbitrove::update::testing {
namespace {

using cli::Notification;
using cli::NotificationFor;

struct DecisionCase {
    const char* name;
    CatalogueOutcome outcome;
    bool wasFailing;
    const char* summary;  // empty: no notification
    bool urgent;
};

const DecisionCase kDecisions[] = {
    {"NewFailure", CatalogueOutcome::Failed, false, "comet.cat could not be updated", true},
    {"NewHold", CatalogueOutcome::HeldBack, false, "comet.cat could not be updated", true},
    {"StillFailing", CatalogueOutcome::Failed, true, "", false},
    {"StillHeldBack", CatalogueOutcome::HeldBack, true, "", false},
    {"RecoveredWithANewFile", CatalogueOutcome::Updated, true, "comet.cat is being updated again", false},
    {"RecoveredUnchanged", CatalogueOutcome::NotModified, true, "comet.cat is being updated again", false},
    {"StillWell", CatalogueOutcome::Updated, false, "", false},
    {"StillUnchanged", CatalogueOutcome::NotModified, false, "", false},
    {"NotDueAfterAFailure", CatalogueOutcome::NotDue, true, "", false},
    {"NotDue", CatalogueOutcome::NotDue, false, "", false},
};

class NotifyDecision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(NotifyDecision, OnlyChangesAreTold) {
    const DecisionCase& c = GetParam();
    UpdateReport report;
    report.kind = "comet";
    report.file = "/d/comet.cat";
    report.source = "https://s/c";
    report.reason = "HTTP 404";
    report.outcome = c.outcome;
    report.wasFailing = c.wasFailing;
    const auto notification = NotificationFor(report);
    if (std::string(c.summary).empty()) {
        EXPECT_FALSE(notification) << notification->summary;
        return;
    }
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->summary, c.summary);
    EXPECT_EQ(notification->urgent, c.urgent);
    EXPECT_EQ(notification->body.find("comet.cat: "), 0u) << notification->body;
}

INSTANTIATE_TEST_SUITE_P(Reports, NotifyDecision, ::testing::ValuesIn(kDecisions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NotifyText, SaysSinceWhenAndKeepsServerBytesHarmless) {
    UpdateReport report;
    report.file = "/d/satellite.tle";
    report.source = "https://s/t";
    report.reason = "HTTP 500 \x1b[31m";
    report.failingSince = schedule::ParseUtc("2026-12-13T06:00:00Z");
    const auto notification = NotificationFor(report);
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->body,
              "satellite.tle: failed, old file kept (https://s/t): HTTP 500 \\x1B[31m\n"
              "Failing since 2026-12-13T06:00:00Z.");

    UpdateReport good = report;
    good.file = "/d/comet.cat";
    good.outcome = CatalogueOutcome::Updated;
    good.reason.clear();
    EXPECT_EQ(cli::RunNotification({report, good}).summary, "1 of 2 catalogues not updated");
    EXPECT_TRUE(cli::RunNotification({report, good}).urgent);
    EXPECT_EQ(cli::RunNotification({good}).summary, "Catalogues up to date");
    EXPECT_FALSE(cli::RunNotification({good}).urgent);
}

// A session bus of the test's own (dbus-daemon), gone with the object.
class PrivateSessionBus {
public:
    PrivateSessionBus() {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"),
                        const_cast<char*>("--nofork"), const_cast<char*>("--print-address"), nullptr};
        if (::posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The address line comes once the bus listens.
        FILE* out = ::fdopen(fds[0], "r");
        char line[1024] = {};
        if (out && std::fgets(line, sizeof line, out))
            address_ = std::string(line, std::strcspn(line, "\n"));
        if (out)
            std::fclose(out);
    }
    ~PrivateSessionBus() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

struct NotifyCall {
    std::string app, summary, body;
    int urgency = -1;
};

// org.freedesktop.Notifications on that bus, recording each Notify call.
class FakeNotificationService {
public:
    explicit FakeNotificationService(const std::string& address) {
        sd_bus_new(&bus_);
        sd_bus_set_address(bus_, address.c_str());
        sd_bus_set_bus_client(bus_, 1);
        ok_ = sd_bus_start(bus_) >= 0 &&
              sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/Notifications",
                                       "org.freedesktop.Notifications", kVtable, this) >= 0 &&
              sd_bus_request_name(bus_, "org.freedesktop.Notifications", 0) >= 0;
        if (ok_)
            thread_ = std::thread([this] { serve(); });
    }
    ~FakeNotificationService() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        sd_bus_flush_close_unref(bus_);
    }
    bool ok() const { return ok_; }
    std::vector<NotifyCall> calls() {
        std::lock_guard<std::mutex> hold(mutex_);
        return calls_;
    }

private:
    void serve() {
        // The bounded wait only lets the destructor stop the loop.
        while (!stop_) {
            const int r = sd_bus_process(bus_, nullptr);
            if (r < 0)
                return;
            if (r == 0)
                sd_bus_wait(bus_, 50'000);
        }
    }
    static int OnNotify(sd_bus_message* m, void* self, sd_bus_error*) {
        NotifyCall call;
        const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        std::uint32_t replaces = 0;
        sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body);
        call = {app, summary, body, -1};
        sd_bus_message_skip(m, "as");
        sd_bus_message_enter_container(m, 'a', "{sv}");
        while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
            const char* key = nullptr;
            sd_bus_message_read(m, "s", &key);
            std::uint8_t urgency = 0;
            if (std::string(key) == "urgency" && sd_bus_message_read(m, "v", "y", &urgency) >= 0)
                call.urgency = urgency;
            else
                sd_bus_message_skip(m, "v");
            sd_bus_message_exit_container(m);
        }
        auto* service = static_cast<FakeNotificationService*>(self);
        {
            std::lock_guard<std::mutex> hold(service->mutex_);
            service->calls_.push_back(call);
        }
        return sd_bus_reply_method_return(m, "u", std::uint32_t{1});
    }
    static inline const sd_bus_vtable kVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", OnNotify, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };

    sd_bus* bus_ = nullptr;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<NotifyCall> calls_;
};

// The session bus the program sees, for one scope.
class SessionBusAddress {
public:
    explicit SessionBusAddress(const std::string& address) {
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            old_ = old;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    ~SessionBusAddress() {
        if (old_)
            ::setenv("DBUS_SESSION_BUS_ADDRESS", old_->c_str(), 1);
        else
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

private:
    std::optional<std::string> old_;
};

TEST_F(UpdaterFixture, ANewFailureAndTheRunReachTheDesktop) {
    PrivateSessionBus bus;
    if (bus.address().empty())
        GTEST_SKIP() << "no dbus-daemon here to run a private session bus";
    FakeNotificationService service(bus.address());
    ASSERT_TRUE(service.ok());
    https_->setRoutes("{\"/c\": {\"body\": \"" + JsonText(Comets(2)) + "\"}}");
    setSource(catalog::Kind::Comet, https_->url("/c"));
    setSource(catalog::Kind::Satellite, https_->url("/missing"));

    SessionBusAddress session(bus.address());
    const RunResult result = run({"comet", "satellite", "--notify"});
    EXPECT_EQ(result.status, 1) << result.err;
    const std::vector<NotifyCall> calls = service.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].app, "Orbitrove");
    EXPECT_EQ(calls[0].summary, "satellite.tle could not be updated");
    EXPECT_NE(calls[0].body.find("satellite.tle: failed, old file kept"), std::string::npos) << calls[0].body;
    EXPECT_EQ(calls[0].urgency, 2);
    EXPECT_EQ(calls[1].summary, "1 of 2 catalogues not updated");
    EXPECT_NE(calls[1].body.find("comet.cat: updated"), std::string::npos) << calls[1].body;

    // Without --notify and with nothing new, the desktop hears nothing.
    setSource(catalog::Kind::Satellite, https_->url("/c"));
    setMinimumInterval(0);
    EXPECT_EQ(run({"comet"}).status, 0);
    EXPECT_EQ(service.calls().size(), 2u);
}

TEST_F(UpdaterFixture, WithoutASessionBusARunSaysNothingOfIt) {
    SessionBusAddress session("unix:path=" + (store_.dir() / "no-bus").string());
    setSource(catalog::Kind::Comet, https_->url("/missing"));
    const RunResult result = run({"comet", "--notify"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.find("bus"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("otif"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace orbitrove::update::testing
