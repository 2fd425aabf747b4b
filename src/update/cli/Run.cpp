#include "update/cli/Run.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "fs/Files.h"
#include "text/PrintSafe.h"
#include "schedule/RunLock.h"
#include "schedule/UserTimer.h"
#include "settings/AppSettings.h"
#include "settings/Stores.h"
#include "update/Politeness.h"
#include "update/Registration.h"
#include "update/Updater.h"
#include "update/UpdaterSettings.h"
#include "update/cli/HostBackend.h"
#include "update/cli/Interruption.h"
#include "update/cli/LastRunLog.h"
#include "update/cli/ProgressBar.h"
#include "update/cli/ReportText.h"
#include "update/cli/StatusReport.h"
#include "update/cli/StderrDialogs.h"
#include "update/cli/Usage.h"

namespace orbitrove::update::cli {

namespace {

using text::PrintableText;

// Beyond the fetches' own deadlines: the registration and the checks of a long run.
constexpr std::chrono::minutes kLockWaitSlack{10};
constexpr std::chrono::milliseconds kLockPoll{250};

void SayError(std::ostream& err, const std::string& text) { err << "orbitrove-update: " << text::PrintableText(text) << '\n'; }

// How a fetching run that stops early says so: on standard error and, for the desktop action
// (--notify), in a notification, so that the action never ends without news.
class Stopping {
public:
    Stopping(const Options& options, std::ostream& err, NotificationSender& notifier)
        : options_(options), err_(err), notifier_(notifier) {}

    int stop(const std::string& reason, int status) {
        SayError(err_, reason);
        if (options_.notify)
            notifier_.send(StoppedNotification(reason));
        return status;
    }
    int interrupted() {
        err_ << "orbitrove-update: interrupted" << std::endl;
        if (options_.notify)
            notifier_.send(StoppedNotification("interrupted before it finished"));
        return kSomeFailed;
    }

private:
    const Options& options_;
    std::ostream& err_;
    NotificationSender& notifier_;
};

UpdateReport SettingsFailure(catalog::Kind kind, const std::string& reason) {
    UpdateReport report;
    report.kind = std::string(catalog::Info(kind).name);
    report.file = report.kind;
    report.reason = reason;
    return report;
}

schedule::TimePoint Now(const RunContext& context) {
    return std::chrono::floor<std::chrono::seconds>(context.now ? context.now() : schedule::Clock::now());
}

// A message of several lines (the crontab line after its explanation) printed as lines.
void SayLines(std::ostream& stream, const char* lead, const std::string& text) {
    std::size_t start = 0;
    do {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        stream << (start == 0 ? lead : "") << text::PrintableText(text.substr(start, end - start)) << '\n';
        start = end + 1;
    } while (start <= text.size());
}

int Timer(const Options& options, std::ostream& out, std::ostream& err, const RunServices& services) {
    schedule::TimerOutcome outcome;
    if (options.installTimer) {
        schedule::TimerRequest request{services.executable, *options.installTimer, {}, services.commands};
        TimerPrefix prefix;
        try {
            prefix = WinePrefixForTimer(options.winePrefix);
        } catch (const std::exception& error) {
            SayError(err, std::string("Cannot install the timer: ") + error.what());
            return kSomeFailed;
        }
        request.winePrefix = prefix.prefix;
        outcome = schedule::InstallUserTimer(request);
        if (outcome.ok && !prefix.note.empty())
            outcome.message += "\n" + prefix.note;
    } else {
        outcome = schedule::RemoveUserTimer(services.commands);
    }
    if (!outcome.ok)
        SayLines(err, "orbitrove-update: ", outcome.message);
    else
        SayLines(out, "", outcome.message);
    return outcome.ok ? kAllCurrent : kSomeFailed;
}

int Status(const RunContext& context, std::ostream& out, std::ostream& err) {
    // Only errors: the table is what was asked for.
    StderrDialogs dialogs(err, true);
    try {
        const UpdaterSettings settings = ReadUpdaterSettings(context.locations);
        const schedule::TimePoint now = Now(context);
        std::vector<schedule::StatusRow> rows;
        for (const catalog::Catalogue& c : catalog::kCatalogues)
            rows.push_back(StatusOf(context.locations, ResolveTarget(settings, c.kind, dialogs), settings.policy, now));
        out << schedule::FormatStatusTable(rows, now);
        out << RegistrationLine(ChooseRegistrationKey(settings));
        out << LastRunText(ReadLastRun(context.locations));
        return kAllCurrent;
    } catch (const std::exception& error) {
        SayError(err, error.what());
        return kUsageOrSettings;
    }
}

// The folder as an absolute path without a trailing separator: a timer's run or SkyMap Pro
// starts in another folder than the one it was typed in. The text is UTF-8 on every platform.
std::string AbsoluteFolder(const std::string& typed) {
    std::error_code failed;
    const std::filesystem::path asTyped(std::u8string(typed.begin(), typed.end()));
    std::filesystem::path folder = std::filesystem::absolute(asTyped, failed).lexically_normal();
    if (failed)
        return typed;
    if (folder.has_relative_path() && !folder.has_filename())
        folder = folder.parent_path();
    const std::u8string text = folder.u8string();
    return std::string(text.begin(), text.end());
}

// What the applet's Download Path panel stores, for a user without the window.
int StoreDownloadDir(const RunContext& context, const std::string& typed, std::ostream& out, std::ostream& err) {
    const std::string directory = AbsoluteFolder(typed);
    if (!fs::IsExistingDirectory(directory)) {
        SayError(err, "--download-dir: " + directory + " is no existing directory; nothing was stored");
        return kUsageOrSettings;
    }
    try {
        settings::StoreDownloadPath(context.locations, directory);
    } catch (const std::exception& error) {
        SayError(err, "--download-dir: cannot store " + directory + ": " + error.what());
        return kUsageOrSettings;
    }
    out << "Catalogues now go to " << text::PrintableText(directory) << '\n';
    return kAllCurrent;
}

// Long enough for a holder that fetches every catalogue up to its deadline, whichever this
// run asks for.
std::chrono::milliseconds DefaultLockWait(const UpdateOptions& update) {
    const auto kinds = static_cast<long>(catalog::kCatalogues.size());
    return std::chrono::duration_cast<std::chrono::milliseconds>(update.network.deadline * kinds + kLockWaitSlack);
}

// The lock file beside Orbitrove's own settings store, whose folder may not exist yet. A wait
// is said on err and, for --notify, to the desktop.
schedule::RunLock TakeRunLock(const settings::StoreLocations& locations, const Options& options, std::ostream& err,
                              NotificationSender& notifier, const schedule::LockWait& wait) {
    const std::filesystem::path store = locations.currentUser;
    std::error_code ignored;
    std::filesystem::create_directories(store.parent_path(), ignored);
    const std::string path = schedule::DefaultLockPath(store.string());
    return schedule::RunLock::Take(
        path, schedule::WhenBusy::Wait,
        [&] {
            if (!options.quiet)
                err << "orbitrove-update: another run is in progress (it holds " << text::PrintableText(path)
                    << "); waiting for it to finish" << std::endl;
            if (options.notify)
                notifier.send(WaitingNotification(path));
        },
        wait);
}

// The timer run's start delay, cut short by SIGTERM or Ctrl-C (checked every kLockPoll).
schedule::Sleep SleepUnlessInterrupted(const InterruptionScope& interruption) {
    return [&interruption](std::chrono::seconds delay) {
        const auto until = std::chrono::steady_clock::now() + delay;
        while (!interruption.interrupted() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(
                std::min<std::chrono::steady_clock::duration>(kLockPoll, until - std::chrono::steady_clock::now()));
    };
}

// Prints each catalogue's report and tells the desktop what it should hear.
class Reporter {
public:
    Reporter(const Options& options, std::ostream& out, std::ostream& err, NotificationSender& notifier)
        : options_(options), out_(out), err_(err), notifier_(notifier) {}

    // fromSource: the report of a fetch (not of a setting that stopped it before one).
    void add(const UpdateReport& report, bool fromSource) {
        // A held-back source is said every time, also from the timer: a person has to look at it.
        const bool failed = report.outcome == CatalogueOutcome::Failed || report.outcome == CatalogueOutcome::HeldBack;
        if (options_.json)
            out_ << ReportJson(report) << '\n';
        if (failed)
            err_ << "orbitrove-update: " << ReportLine(report) << '\n';
        else if (!options_.json && !options_.quiet)
            out_ << ReportLine(report) << '\n';
        out_.flush();
        if (fromSource)
            if (const auto notification = NotificationFor(report))
                notifier_.send(*notification);
        reports_.push_back(report);
    }

    void finish() {
        if (options_.notify && !reports_.empty())
            notifier_.send(RunNotification(reports_));
    }

private:
    const Options& options_;
    std::ostream& out_;
    std::ostream& err_;
    NotificationSender& notifier_;
    std::vector<UpdateReport> reports_;
};

struct FetchContext {
    const UpdaterSettings& settings;
    UpdateOptions& update;
    StderrDialogs& dialogs;
    std::ostream& err;
    bool showBar;                       // the bar of the file in flight, on a terminal
    TerminalTraits terminal;
    std::unique_ptr<ProgressBar> bar;   // its line makes way for any message
};

// One catalogue's report; a settings failure raises status to kUsageOrSettings and clears
// fromSource (the source was never asked, so its history says nothing).
UpdateReport FetchOne(catalog::Kind kind, FetchContext& run, int& status, bool& fromSource) {
    fromSource = true;
    try {
        const Target target = ResolveTarget(run.settings, kind, run.dialogs);
        if (run.showBar) {
            run.bar = std::make_unique<ProgressBar>(run.err, text::PrintableText(target.fileName), run.terminal);
            run.update.progress = [&run](std::uint64_t now, std::uint64_t total) { run.bar->update(now, total); };
        }
        UpdateReport report = UpdateCatalogue(target, run.update);
        run.bar.reset();
        if ((report.outcome == CatalogueOutcome::Failed || report.outcome == CatalogueOutcome::HeldBack) && status == kAllCurrent)
            status = kSomeFailed;
        return report;
    } catch (const SettingsError& error) {
        run.bar.reset();
        fromSource = false;
        status = kUsageOrSettings;
        return SettingsFailure(kind, error.what());
    }
}

// Every catalogue named, in turn, under the run lock; a signal stops the run after the
// catalogue in flight, whose transfer it ends.
int FetchAll(const Options& options, const UpdaterSettings& settings, UpdateOptions& update,
             const InterruptionScope& interruption, std::ostream& out, std::ostream& err, bool errIsTerminal,
             const RunServices& services, NotificationSender& notifier) {
    Stopping stopping(options, err, notifier);
    StderrDialogs dialogs(err, options.quiet);
    FetchContext run{settings, update, dialogs, err, errIsTerminal && !options.quiet, services.terminal, nullptr};
    // The key is chosen before any fetch, so a wrong one the user named registers nothing.
    std::optional<HostRegistration> registration;
    try {
        registration.emplace(update.locations, ChooseRegistrationKey(settings), dialogs);
    } catch (const SettingsError& error) {
        return stopping.stop(error.what(), kUsageOrSettings);
    }
    update.registerWithHost = [&](const Target& target) {
        if (run.bar)
            run.bar->clear();
        (*registration)(target);
    };

    Reporter reporter(options, out, err, notifier);
    int status = kAllCurrent;
    for (const catalog::Kind kind : options.kinds) {
        if (interruption.interrupted())
            break;
        bool fromSource = true;
        const UpdateReport report = FetchOne(kind, run, status, fromSource);
        // A fetch the signal ended says nothing new about its source.
        if (!interruption.interrupted() || report.outcome != CatalogueOutcome::Failed)
            reporter.add(report, fromSource);
    }
    if (interruption.interrupted())
        return stopping.interrupted();
    reporter.finish();
    return status;
}

// The limits and the schedule from the settings, the timer's start delay, the run lock, then
// the fetches.
int Fetch(const Options& options, const RunContext& context, std::ostream& out, std::ostream& err, bool errIsTerminal,
          const RunServices& services, const InterruptionScope& interruption) {
    const std::shared_ptr<NotificationSender> notifier =
        services.notifier ? services.notifier : std::shared_ptr<NotificationSender>(DesktopNotifications());
    Stopping stopping(options, err, *notifier);
    std::optional<UpdaterSettings> settings;
    try {
        settings = ReadUpdaterSettings(context.locations);
    } catch (const SettingsError& error) {
        return stopping.stop(error.what(), kUsageOrSettings);
    }
    UpdateOptions update = OptionsFor(*settings);
    update.now = context.now;
    update.force = options.force;
    update.network.caFile = options.caFile;
    schedule::DelayStart(options.fromTimer, schedule::kMaximumStartDelay,
                         services.random ? services.random : schedule::SystemRandom(),
                         services.sleep ? services.sleep : SleepUnlessInterrupted(interruption));
    if (interruption.interrupted())
        return stopping.interrupted();

    update.network.interrupted = &interruption.flag();
    update.locations.wineCalls.interrupted = &interruption.flag();
    // A second run waits for the first rather than fetching the same sources beside it; once
    // it is let in, the sources the first one fetched are not due.
    const schedule::LockWait wait{services.lockWait.value_or(DefaultLockWait(update)), kLockPoll,
                                  &interruption.flag()};
    std::optional<schedule::RunLock> lock;
    try {
        lock.emplace(TakeRunLock(context.locations, options, err, *notifier, wait));
    } catch (const schedule::RunLockInterrupted&) {
        return stopping.interrupted();
    } catch (const schedule::RunLockGaveUp& gaveUp) {
        return stopping.stop(gaveUp.what(), kSomeFailed);
    } catch (const std::exception& error) {
        return stopping.stop(error.what(), kUsageOrSettings);
    }
    return FetchAll(options, *settings, update, interruption, out, err, errIsTerminal, services, *notifier);
}

// A scheduled run keeps what it printed, so that a failure nobody saw is found. SIGTERM and
// Ctrl-C are caught from here on, the timer's start delay included.
int FetchAndKeep(const Options& options, const RunContext& context, std::ostream& out, std::ostream& err,
                 bool errIsTerminal, const RunServices& services) {
    InterruptionScope interruption;
    if (!options.fromTimer)
        return Fetch(options, context, out, err, errIsTerminal, services, interruption);
    const schedule::TimePoint started = Now(context);
    RunTranscript transcript(out, err);
    const int status = Fetch(options, context, transcript.out(), transcript.err(), errIsTerminal, services, interruption);
    KeepLastRun(context.locations, started, status, interruption.interrupted(), transcript.text(), err);
    return status;
}

}  // namespace

int Run(const Options& options, const RunContext& context, std::ostream& out, std::ostream& err, bool errIsTerminal,
        const RunServices& services) {
    if (options.help) {
        out << UsageText();
        return kAllCurrent;
    }
    if (options.version) {
        out << "orbitrove-update " ORBITROVE_VERSION "\n";
        return kAllCurrent;
    }
    if (options.installTimer || options.removeTimer)
        return Timer(options, out, err, services);
    if (options.status)
        return Status(context, out, err);
    if (options.downloadDir)
        return StoreDownloadDir(context, *options.downloadDir, out, err);
    return FetchAndKeep(options, context, out, err, errIsTerminal, services);
}

}  // namespace orbitrove::update::cli
