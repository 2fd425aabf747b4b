#include "update/cli/Run.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "fs/Files.h"
#include "host/SkymapVersions.h"
#include "text/PrintSafe.h"
#include "schedule/RunLock.h"
#include "schedule/UserTimer.h"
#include "settings/AppSettings.h"
#include "settings/Stores.h"
#include "update/Politeness.h"
#include "update/Registration.h"
#include "update/Updater.h"
#include "update/cli/Interruption.h"
#include "update/cli/LastRunLog.h"
#include "update/cli/LimitSettings.h"
#include "update/cli/ProgressBar.h"
#include "update/cli/ReportText.h"
#include "update/cli/SkymapKeySetting.h"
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

int Interrupted(std::ostream& err) {
    err << "orbitrove-update: interrupted" << std::endl;
    return kSomeFailed;
}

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

int Timer(const Options& options, std::ostream& out, std::ostream& err, const RunServices& services) {
    schedule::TimerOutcome outcome;
    if (options.installTimer) {
        schedule::TimerRequest request{services.executable, *options.installTimer, {}, services.commands};
        if (options.winePrefix)
            request.winePrefix = std::filesystem::absolute(*options.winePrefix).lexically_normal().string();
        outcome = schedule::InstallUserTimer(request);
    } else {
        outcome = schedule::RemoveUserTimer(services.commands);
    }
    if (!outcome.ok)
        SayError(err, outcome.message);
    else
        out << text::PrintableText(outcome.message) << '\n';
    return outcome.ok ? kAllCurrent : kSomeFailed;
}

int Status(const RunContext& context, std::ostream& out, std::ostream& err) {
    // Only errors: the table is what was asked for.
    StderrDialogs dialogs(err, true);
    try {
        schedule::PolicySettings policy;
        policy.minimumInterval = MinimumIntervalSetting(context.locations);
        const schedule::TimePoint now = Now(context);
        std::vector<schedule::StatusRow> rows;
        for (const catalog::Catalogue& c : catalog::kCatalogues)
            rows.push_back(StatusOf(context.locations, ResolveTarget(context.locations, c.kind, dialogs), policy, now));
        out << schedule::FormatStatusTable(rows, now);
        out << RegistrationLine(context.locations);
        out << LastRunText(ReadLastRun(context.locations));
        return kAllCurrent;
    } catch (const std::exception& error) {
        SayError(err, error.what());
        return kUsageOrSettings;
    }
}

// What the applet's Download Path panel stores, for a user without the window.
int StoreDownloadDir(const RunContext& context, const std::string& directory, std::ostream& out, std::ostream& err) {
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

// The lock file beside Orbitrove's own settings store, whose folder may not exist yet.
schedule::RunLock TakeRunLock(const settings::StoreLocations& locations, const Options& options, std::ostream& err,
                              const schedule::LockWait& wait) {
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
        },
        wait);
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
        const Target target = ResolveTarget(run.update.locations, kind, run.dialogs);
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
int FetchAll(const Options& options, UpdateOptions& update, const InterruptionScope& interruption,
             std::ostream& out, std::ostream& err, bool errIsTerminal, const RunServices& services,
             NotificationSender& notifier) {
    StderrDialogs dialogs(err, options.quiet);
    FetchContext run{update, dialogs, err, errIsTerminal && !options.quiet, services.terminal, nullptr};
    // A key the user named is checked before any fetch, so a wrong one registers nothing;
    // otherwise the latest version is asked once, and only when a catalogue is to be registered.
    std::optional<std::string> skymapVersion;
    try {
        skymapVersion = ChosenSkymapKey(update.locations);
    } catch (const SettingsError& error) {
        SayError(err, error.what());
        return kUsageOrSettings;
    }
    update.registerWithHost = [&](const Target& target) {
        if (run.bar)
            run.bar->clear();
        if (!skymapVersion)
            skymapVersion = host::CheckLatestSkymapVersion(update.locations, dialogs);
        RegisterWithHost(update.locations, target, *skymapVersion, dialogs);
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
        return Interrupted(err);
    reporter.finish();
    return status;
}

// The limits and the schedule from the settings, the timer's start delay, the run lock, then
// the fetches.
int Fetch(const Options& options, const RunContext& context, std::ostream& out, std::ostream& err, bool errIsTerminal,
          const RunServices& services) {
    UpdateOptions update;
    update.locations = context.locations;
    update.now = context.now;
    try {
        update.policy.minimumInterval = MinimumIntervalSetting(context.locations);
        ApplyLimitSettings(update);
    } catch (const SettingsError& error) {
        SayError(err, error.what());
        return kUsageOrSettings;
    }
    update.force = options.force;
    update.network.caFile = options.caFile;
    schedule::DelayStart(options.fromTimer, schedule::kMaximumStartDelay,
                         services.random ? services.random : schedule::SystemRandom(),
                         services.sleep ? services.sleep : schedule::RealSleep());

    InterruptionScope interruption;
    update.network.interrupted = &interruption.flag();
    // A second run waits for the first rather than fetching the same sources beside it; once
    // it is let in, the sources the first one fetched are not due.
    const schedule::LockWait wait{services.lockWait.value_or(DefaultLockWait(update)), kLockPoll,
                                  &interruption.flag()};
    std::optional<schedule::RunLock> lock;
    try {
        lock.emplace(TakeRunLock(context.locations, options, err, wait));
    } catch (const schedule::RunLockInterrupted&) {
        return Interrupted(err);
    } catch (const schedule::RunLockGaveUp& gaveUp) {
        SayError(err, gaveUp.what());
        return kSomeFailed;
    } catch (const std::exception& error) {
        SayError(err, error.what());
        return kUsageOrSettings;
    }
    const std::shared_ptr<NotificationSender> notifier =
        services.notifier ? services.notifier : std::shared_ptr<NotificationSender>(DesktopNotifications());
    return FetchAll(options, update, interruption, out, err, errIsTerminal, services, *notifier);
}

// A scheduled run keeps what it printed, so that a failure nobody saw is found.
int FetchAndKeep(const Options& options, const RunContext& context, std::ostream& out, std::ostream& err,
                 bool errIsTerminal, const RunServices& services) {
    if (!options.fromTimer)
        return Fetch(options, context, out, err, errIsTerminal, services);
    const schedule::TimePoint started = Now(context);
    RunTranscript transcript(out, err);
    const int status = Fetch(options, context, transcript.out(), transcript.err(), errIsTerminal, services);
    KeepLastRun(context.locations, started, status, transcript.text(), err);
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
