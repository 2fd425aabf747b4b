// Desktop notifications: which reports the desktop hears of (a new failure, a recovery, never
// the same news on every run), and the Notify calls a run makes on a private session bus.
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "UpdaterFixture.h"
#include "schedule/RunLock.h"
#include "update/cli/Notifier.h"
#include "update/cli/ReportText.h"
#include "update/cli/posix/SdBusNotifications.h"
#include "update/UpdaterSettings.h"

// Checks desktop notifications at three depths: which text a hand-built report yields, what a run
// hands to a recording sender, and what reaches a real D-Bus connection. For the last, a test
// starts a private dbus-daemon, registers a fake notification service at its address, points
// DBUS_SESSION_BUS_ADDRESS there and then runs the updater or its sender. The fake answers on a
// thread of its own and stores each call for the test to read. The bus must be declared first: the
// service needs its address to connect, and reverse destruction then closes the connection before
// the daemon is stopped.
extern char** environ;

namespace orbitrove::update::testing {
namespace cli_notify_test {

// This file's runs of the updater, as a suite of their own.
using NotifyingRun = UpdaterFixture;

using cli::Notification;
using cli::NotificationFor;

// One row pairs the outcome of a run with whether the source was failing before it. The
// notification expected depends on both, so neither field alone decides a row.
struct DecisionCase {
    const char* name;
    CatalogueOutcome outcome;
    bool wasFailing;
    const char* summary;  // empty: no notification
    bool urgent;
};

// The rows pair five outcomes with both values of wasFailing. Failed with false is news, Failed
// with true is not; Updated and NotModified are the other way round, news only after a failure.
// NotDue is silent in both rows, even after a failure.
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

// A row with an empty summary expects no notification and returns early. The other rows pass the
// ASSERT first, which ends the test before an empty optional could be dereferenced.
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
        // The streamed message is evaluated only when the expectation fails, which is when there
        // is a notification to dereference.
        EXPECT_FALSE(notification) << notification->summary;
        return;
    }
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->summary, c.summary);
    EXPECT_EQ(notification->urgent, c.urgent);
    // The body has to start with the file name without its folder: /d/comet.cat gives "comet.cat:
    // ".
    EXPECT_EQ(notification->body.find("comet.cat: "), 0u) << notification->body;
}

// Each row's name becomes part of a gtest name, so names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Reports, NotifyDecision, ::testing::ValuesIn(kDecisions),
                         [](const auto& info) { return std::string(info.param.name); });

// The outcome and wasFailing keep their defaults here, and the expected texts count on those
// meaning a new failure with no earlier file.
TEST(NotifyText, SaysSinceWhenAndKeepsServerBytesHarmless) {
    UpdateReport report;
    report.file = "/d/satellite.tle";
    report.source = "https://s/t";
    // The reason holds a raw escape byte, as a server could send it. The body must show it as the
    // four characters \x1B, so that no terminal or desktop acts on it.
    report.reason = "HTTP 500 \x1b[31m";
    report.failingSince = schedule::ParseUtc("2026-12-13T06:00:00Z");
    const auto notification = NotificationFor(report);
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->body,
              "satellite.tle: failed, there was no file before (https://s/t): HTTP 500 \\x1B[31m\n"
              "Failing since 2026-12-13T06:00:00Z.");

    // The copy keeps failingSince from the failed report. The run summary must still call it up to
    // date, because its outcome is Updated.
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
    // A failure at any step leaves address_ empty instead of failing the test. The tests that need
    // a bus read that as the sign to skip.
    PrivateSessionBus() {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The daemon prints its address on stdout, so the pipe's write end takes that place in the
        // child. The child also closes the read end, which it would otherwise inherit, as pipe
        // sets no close-on-exec flag.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"),
                        const_cast<char*>("--nofork"), const_cast<char*>("--print-address"), nullptr};
        // posix_spawnp searches PATH and returns an error number instead of setting errno.
        // Resetting pid_ to -1 keeps the destructor from signalling a process that was never
        // started.
        if (::posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        // The parent's write end must be closed before the read below. If it stayed open, a daemon
        // that died without printing would never cause an end of file, and fgets would block for
        // good.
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
    // The check on pid_ matters, since kill with -1 would signal every process the user may
    // signal. Waiting afterwards reaps the child, so no zombie is left for the rest of the test
    // program.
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

// An urgency of -1 means the call carried no urgency hint, which keeps it apart from the valid
// level 0.
struct NotifyCall {
    std::string app, icon, summary, body;
    int urgency = -1;
};

// org.freedesktop.Notifications on that bus, recording each Notify call.
class FakeNotificationService {
public:
    // The object is registered before the name is requested, so a client that finds the name also
    // finds the methods. The thread starts only when every step succeeded; from then on bus_
    // belongs to that thread until the destructor has joined it.
    explicit FakeNotificationService(const std::string& address) {
        sd_bus_new(&bus_);
        sd_bus_set_address(bus_, address.c_str());
        // Marks the connection as one to a message bus, so that starting it sends the Hello call.
        // Without that the daemon would assign no unique name and the name request would fail.
        sd_bus_set_bus_client(bus_, 1);
        ok_ = sd_bus_start(bus_) >= 0 &&
              sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/Notifications",
                                       "org.freedesktop.Notifications", kVtable, this) >= 0 &&
              sd_bus_request_name(bus_, "org.freedesktop.Notifications", 0) >= 0;
        if (ok_)
            thread_ = std::thread([this] { serve(); });
    }
    // The order is fixed: raise the flag, join, then close. Closing first would pull the
    // connection from under the serving thread, as sd-bus objects may not be used by two threads
    // at once.
    ~FakeNotificationService() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        sd_bus_flush_close_unref(bus_);
    }
    bool ok() const { return ok_; }
    // Returns a copy made under the lock, so a test can go through it while the serving thread
    // appends further calls.
    std::vector<NotifyCall> calls() {
        std::lock_guard<std::mutex> hold(mutex_);
        return calls_;
    }
    // What GetCapabilities answers from now on ("body-markup" or not).
    void setCapabilities(std::vector<std::string> capabilities) {
        std::lock_guard<std::mutex> hold(mutex_);
        capabilities_ = std::move(capabilities);
    }

private:
    void serve() {
        // The bounded wait only lets the destructor stop the loop.
        while (!stop_) {
            // A positive result means something was handled and more may be queued, so the loop
            // goes round at once. Zero means idle and leads to the wait, whose limit is in
            // microseconds: 50'000 is 50 ms, about the longest an idle loop takes to notice stop_.
            // A negative result ends the thread.
            const int r = sd_bus_process(bus_, nullptr);
            if (r < 0)
                return;
            if (r == 0)
                sd_bus_wait(bus_, 50'000);
        }
    }
    // Arguments are read strictly in signature order: five plain values, then the actions, then
    // the hints. The strings point into the message, so they are copied into call. The call is
    // stored before the reply goes out, so a sender that has its answer can count on the call
    // being in calls().
    static int OnNotify(sd_bus_message* m, void* self, sd_bus_error*) {
        NotifyCall call;
        const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        std::uint32_t replaces = 0;
        sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body);
        call = {app, icon, summary, body, -1};
        // The actions are not recorded, but they must be skipped, or the read position would still
        // be at them when the hints are entered.
        sd_bus_message_skip(m, "as");
        sd_bus_message_enter_container(m, 'a', "{sv}");
        while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
            const char* key = nullptr;
            sd_bus_message_read(m, "s", &key);
            std::uint8_t urgency = 0;
            // Urgency is a variant holding a byte. Any other hint is skipped whole, because an
            // entry can only be left once its value has been consumed.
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
    // The lock is held until the reply is built, since names holds pointers into the strings of
    // capabilities_. The list needs its closing null pointer, and the append copies the text.
    // Sending takes its own reference, so the local one is dropped here.
    static int OnGetCapabilities(sd_bus_message* m, void* self, sd_bus_error*) {
        auto* service = static_cast<FakeNotificationService*>(self);
        std::lock_guard<std::mutex> hold(service->mutex_);
        std::vector<char*> names;
        for (std::string& name : service->capabilities_)
            names.push_back(name.data());
        names.push_back(nullptr);
        sd_bus_message* reply = nullptr;
        sd_bus_message_new_method_return(m, &reply);
        sd_bus_message_append_strv(reply, names.data());
        const int sent = sd_bus_send(nullptr, reply, nullptr);
        sd_bus_message_unref(reply);
        return sent;
    }
    // sd-bus keeps a pointer to this table, so it has to outlive the registration, hence static.
    // Calls that don't match the declared signature are refused by the library, which lets the
    // handlers assume the argument types.
    static inline const sd_bus_vtable kVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", OnNotify, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("GetCapabilities", "", "as", OnGetCapabilities, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    std::vector<std::string> capabilities_{"body"};

    sd_bus* bus_ = nullptr;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    // Guards calls_ and capabilities_, which the test's thread and the serving thread share. stop_
    // is atomic instead, so the loop can check it without locking.
    std::mutex mutex_;
    std::vector<NotifyCall> calls_;
};

// The session bus the program sees, for one scope.
class SessionBusAddress {
public:
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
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
    // Empty when the variable was not set at all, so the destructor can unset it again instead of
    // leaving an empty string behind.
    std::optional<std::string> old_;
};

// The comet file arrives for the first time and gives no notification of its own. The two calls
// are therefore the satellite's new failure and, last, the summary that --notify asks for. The
// second run leaves the satellite out and the comet was well before, so the count stays at 2.
TEST_F(NotifyingRun, ANewFailureAndTheRunReachTheDesktop) {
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
    EXPECT_NE(calls[0].body.find("satellite.tle: failed, there was no file before"), std::string::npos) << calls[0].body;
    EXPECT_EQ(calls[0].icon, "orbitrove");  // as the package installs it
    EXPECT_EQ(calls[0].urgency, 2);
    EXPECT_EQ(calls[1].summary, "1 of 2 catalogues not updated");
    EXPECT_NE(calls[1].body.find("comet.cat: updated"), std::string::npos) << calls[1].body;

    // Without --notify and with nothing new, the desktop hears nothing.
    setSource(catalog::Kind::Satellite, https_->url("/c"));
    setMinimumInterval(0);
    EXPECT_EQ(run({"comet"}).status, 0);
    EXPECT_EQ(service.calls().size(), 2u);
}

// The address names a socket that nothing listens on, so connecting fails. The exit status 1 comes
// from the missing source, and stderr must not mention the bus.
TEST_F(NotifyingRun, WithoutASessionBusARunSaysNothingOfIt) {
    SessionBusAddress session("unix:path=" + (store_.dir() / "no-bus").string());
    setSource(catalog::Kind::Comet, https_->url("/missing"));
    const RunResult result = run({"comet", "--notify"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.find("bus"), std::string::npos) << result.err;
    // The fragment leaves out the first letter so that it matches both "Notification" and
    // "notification".
    EXPECT_EQ(result.err.find("otif"), std::string::npos) << result.err;
}

// The body is markup only for a service that says it reads markup; others get the text as it is.
TEST(SessionBusNotifications, EscapeMarkupOnlyForAServiceThatReadsIt) {
    PrivateSessionBus bus;
    if (bus.address().empty())
        GTEST_SKIP() << "no dbus-daemon here to run a private session bus";
    SessionBusAddress session(bus.address());
    struct Case {
        std::vector<std::string> capabilities;
        const char* body;
    };
    const Case cases[] = {
        {{"body", "body-markup"}, "comet.cat: failed (https://s/c?a=1&amp;b=&lt;2&gt;)"},
        {{"body"}, "comet.cat: failed (https://s/c?a=1&b=<2>)"},
    };
    FakeNotificationService service(bus.address());
    ASSERT_TRUE(service.ok());
    for (const Case& c : cases) {
        service.setCapabilities(c.capabilities);
        // A new sender for each case carries nothing over from the capabilities of the case
        // before.
        cli::SessionBusNotifications(std::chrono::seconds(30))->send({"s", "comet.cat: failed (https://s/c?a=1&b=<2>)", true});
        const std::vector<NotifyCall> calls = service.calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().body, c.body);
    }
    EXPECT_EQ(service.calls().size(), 2u);
}

// A bus that takes the connection and never answers (the kernel queues it; nobody reads) holds
// a notification up to the deadline, connecting and authenticating included, and the run's later
// notifications not at all.
TEST_F(NotifyingRun, ASilentSessionBusHoldsNoRunUp) {
    const stdfs::path socketPath = store_.dir() / "silent-bus";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte less than the array is copied, so the zeroed last byte stays as the terminator.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // No accept ever follows. The backlog of 16 has room for all four sends, so connecting
    // succeeds and the silence begins only afterwards.
    ASSERT_EQ(::listen(listener, 16), 0);
    SessionBusAddress session("unix:path=" + socketPath.string());

    const auto started = std::chrono::steady_clock::now();
    auto sender = cli::SessionBusNotifications(std::chrono::milliseconds(300));
    for (int i = 0; i < 4; ++i)
        sender->send({"s", "b", true});
    // Even four full waits of 300 ms come to 1.2 s. The 10 s limit leaves room for a slow machine
    // and still catches a wait that ignores the deadline.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    ::close(listener);
}

// What the desktop action (--notify) tells when the run never got to a catalogue, or waits.
class RecordingSender : public cli::NotificationSender {
public:
    void send(const Notification& notification) noexcept override { sent.push_back(notification); }
    std::vector<Notification> sent;
};

TEST_F(NotifyingRun, TheDesktopActionAlwaysEndsWithNews) {
    setSource(catalog::Kind::Comet, https_->url("/c"));
    // Each call gets a new recorder, so sent holds the news of that run alone and the counts below
    // start from zero.
    const auto runWith = [&](cli::RunServices services, std::vector<Notification>& sent) {
        auto recorder = std::make_shared<RecordingSender>();
        services.notifier = recorder;
        std::string error;
        const auto options = cli::ParseOptions({"comet", "--notify"}, error);
        std::ostringstream out, err;
        const int status = cli::Run(*options, {store_.locations(), {}}, out, err, false, services);
        sent = recorder->sent;
        return status;
    };
    std::vector<Notification> sent;

    {
        // Another run's lock: the wait is told at once, and then that it was given up.
        auto holder = schedule::RunLock::Take(schedule::LockPathBeside(store_.locations().currentUser.string()),
                                              schedule::WhenBusy::Fail);
        cli::RunServices services;
        // A wait of zero gives up at once. The holder lives in this same process, so the case also
        // depends on the lock refusing a second take from within one process.
        services.lockWait = std::chrono::milliseconds(0);
        EXPECT_EQ(runWith(services, sent), 1);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].summary, "Catalogue update waiting");
        EXPECT_NE(sent[0].body.find("Another run is in progress"), std::string::npos) << sent[0].body;
        EXPECT_EQ(sent[1].summary, "Catalogues not updated");
        EXPECT_NE(sent[1].body.find("giving up"), std::string::npos) << sent[1].body;
        EXPECT_EQ(https_->requests().size(), 0u);
    }

    // A SkyMapKey that names no version key stops the run before any fetch.
    store_.setString(std::string(kUpdaterKey), std::string(kSkymapKeyValue), "SkyMap Pro v99");
    // The holder went out of scope with the block above, so the lock is free and no waiting notice
    // is sent. The bad setting yields exit status 2, where the lock gave 1.
    EXPECT_EQ(runWith({}, sent), 2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].summary, "Catalogues not updated");
    EXPECT_NE(sent[0].body.find("SkyMapKey"), std::string::npos) << sent[0].body;
    EXPECT_TRUE(sent[0].urgent);
    EXPECT_EQ(https_->requests().size(), 0u);
}

// "Up to date" only when every catalogue is: a source not due after failed attempts, or with
// no file yet, is not.
TEST(RunNotification, UpToDateOnlyWhenEveryCatalogueIs) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const stdfs::path folder = stdfs::temp_directory_path() / ("run-notification-" + std::to_string(::getpid()));
    stdfs::create_directories(folder);
    WriteFile(folder / "present.cat", "comets\n");
    struct Case {
        const char* name;
        const char* file;
        CatalogueOutcome outcome;
        bool wasFailing;
        const char* summary;
        const char* note;  // what the line adds, if anything
    };
    // For a source that is not due, the state of the disk counts as well: only present.cat exists.
    // A missing file outranks a failed last attempt, so absent.cat with wasFailing set gets the
    // note about the file. A failed outcome gets no note, as its report line already tells the
    // failure.
    const Case cases[] = {
        {"updated", "present.cat", CatalogueOutcome::Updated, false, "Catalogues up to date", ""},
        {"not due, file there", "present.cat", CatalogueOutcome::NotDue, false, "Catalogues up to date", ""},
        {"not due after failures, no file", "absent.cat", CatalogueOutcome::NotDue, true, "1 of 1 catalogue not updated",
         " (there is no file yet)"},
        {"not due after failures, old file", "present.cat", CatalogueOutcome::NotDue, true,
         "1 of 1 catalogue not updated", " (its last attempt failed)"},
        {"not due, never fetched", "absent.cat", CatalogueOutcome::NotDue, false, "1 of 1 catalogue not updated",
         " (there is no file yet)"},
        {"failed", "absent.cat", CatalogueOutcome::Failed, true, "1 of 1 catalogue not updated", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateReport report;
        report.file = (folder / c.file).string();
        report.source = "https://s/c";
        report.reason = c.outcome == CatalogueOutcome::NotDue ? "next at 2026-12-13T08:00:00Z" : "HTTP 404";
        report.outcome = c.outcome;
        report.wasFailing = c.wasFailing;
        const Notification notification = cli::RunNotification({report});
        EXPECT_EQ(notification.summary, c.summary);
        EXPECT_EQ(notification.body, cli::ReportLine(report) + c.note);
    }
    stdfs::remove_all(folder);
}

}  // namespace cli_notify_test
}  // namespace orbitrove::update::testing
