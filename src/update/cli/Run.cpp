#include "update/cli/Run.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "host/SkymapHost.h"
#include "schedule/RunLock.h"
#include "settings/Stores.h"
#include "update/Politeness.h"
#include "update/Registration.h"
#include "update/Updater.h"
#include "update/cli/ProgressBar.h"
#include "update/cli/ReportText.h"
#include "update/cli/StatusReport.h"
#include "update/cli/StderrDialogs.h"

namespace orbitrove::update::cli {

namespace {

// Time limits shortened by the tests; a person has no reason to set them.
long LimitFromEnvironment(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *end == '\0' && value > 0 ? value : fallback;
}

NetworkOptions NetworkFor(const Options& options) {
    NetworkOptions network;
    network.caFile = options.caFile;
    network.connectTimeoutSeconds =
        LimitFromEnvironment("ORBITROVE_TEST_CONNECT_TIMEOUT", network.connectTimeoutSeconds);
    network.lowSpeedSeconds = LimitFromEnvironment("ORBITROVE_TEST_LOW_SPEED_TIME", network.lowSpeedSeconds);
    return network;
}

UpdateReport SettingsFailure(catalog::Kind kind, const std::string& reason) {
    UpdateReport report;
    report.kind = std::string(catalog::Info(kind).name);
    report.file = report.kind;
    report.reason = reason;
    return report;
}

schedule::TimePoint Now() { return std::chrono::floor<std::chrono::seconds>(schedule::Clock::now()); }

int Timer(const Options& options, std::ostream& out, std::ostream& err, const RunServices& services) {
    const schedule::CommandRunner commands = services.commands ? services.commands : schedule::SystemCommandRunner();
    schedule::TimerOutcome outcome;
    if (options.installTimer) {
        schedule::TimerPlan plan{schedule::UserConfigHome(), services.executable, *options.installTimer, {}};
        if (options.winePrefix)
            plan.winePrefix = std::filesystem::absolute(*options.winePrefix).lexically_normal().string();
        outcome = schedule::InstallTimer(plan, commands);
    } else {
        outcome = schedule::RemoveTimer(schedule::UserConfigHome(), commands);
    }
    (outcome.ok ? out : err) << (outcome.ok ? "" : "orbitrove-update: ") << outcome.message << '\n';
    return outcome.ok ? kAllCurrent : kSomeFailed;
}

int Status(std::ostream& out, std::ostream& err) {
    // Only errors: the table is what was asked for.
    StderrDialogs dialogs(err, true);
    try {
        schedule::PolicySettings policy;
        policy.minimumInterval = MinimumIntervalSetting();
        const schedule::TimePoint now = Now();
        std::vector<schedule::StatusRow> rows;
        for (const catalog::Catalogue& c : catalog::kCatalogues)
            rows.push_back(StatusOf(ResolveTarget(c.kind, dialogs), policy, now));
        out << schedule::FormatStatusTable(rows, now);
        return kAllCurrent;
    } catch (const std::exception& error) {
        err << "orbitrove-update: " << error.what() << '\n';
        return kUsageOrSettings;
    }
}

// The lock file beside Orbitrove's own settings store, whose folder may not exist yet.
schedule::RunLock TakeRunLock(const Options& options, std::ostream& err) {
    const std::filesystem::path store = settings::StoreLocations::current().currentUser;
    std::error_code ignored;
    std::filesystem::create_directories(store.parent_path(), ignored);
    const std::string path = schedule::LockPathBeside(store.string());
    return schedule::RunLock::Take(path, schedule::WhenBusy::Wait, [&] {
        if (!options.quiet)
            err << "orbitrove-update: another run is in progress (it holds " << path
                << "); waiting for it to finish" << std::endl;
    });
}

}  // namespace

int Run(const Options& options, std::ostream& out, std::ostream& err, bool errIsTerminal,
        const RunServices& services) {
    if (options.help) {
        out << kUsage;
        return kAllCurrent;
    }
    if (options.version) {
        out << "orbitrove-update " ORBITROVE_VERSION "\n";
        return kAllCurrent;
    }
    if (options.installTimer || options.removeTimer)
        return Timer(options, out, err, services);
    if (options.status)
        return Status(out, err);

    UpdateOptions update;
    try {
        update.policy.minimumInterval = MinimumIntervalSetting();
    } catch (const SettingsError& error) {
        err << "orbitrove-update: " << error.what() << '\n';
        return kUsageOrSettings;
    }
    schedule::DelayStart(options.fromTimer, schedule::kMaximumStartDelay,
                         services.random ? services.random : schedule::SystemRandom(),
                         services.sleep ? services.sleep : schedule::RealSleep());
    // A second run waits for the first rather than fetching the same sources beside it; once
    // it is let in, the sources the first one fetched are not due.
    std::optional<schedule::RunLock> lock;
    try {
        lock.emplace(TakeRunLock(options, err));
    } catch (const std::exception& error) {
        err << "orbitrove-update: " << error.what() << '\n';
        return kUsageOrSettings;
    }

    StderrDialogs dialogs(err, options.quiet);
    // Asked once, and only when a catalogue is to be registered.
    std::optional<std::string> skymapVersion;

    // The bar of the file in flight; its line makes way for any message.
    std::unique_ptr<ProgressBar> bar;

    update.force = options.force;
    update.network = NetworkFor(options);
    update.registerWithHost = [&](const Target& target) {
        if (bar)
            bar->clear();
        if (!skymapVersion)
            skymapVersion = host::CheckSkymapVersion(dialogs);
        RegisterWithHost(target, *skymapVersion, dialogs);
    };

    int status = kAllCurrent;
    for (const catalog::Kind kind : options.kinds) {
        UpdateReport report;
        try {
            const Target target = ResolveTarget(kind, dialogs);
            if (errIsTerminal && !options.quiet) {
                bar = std::make_unique<ProgressBar>(err, target.fileName);
                update.progress = [&bar](std::uint64_t now, std::uint64_t total) { bar->update(now, total); };
            }
            report = UpdateCatalogue(target, update);
            bar.reset();
            if ((report.outcome == CatalogueOutcome::Failed || report.outcome == CatalogueOutcome::HeldBack) && status == kAllCurrent)
                status = kSomeFailed;
        } catch (const SettingsError& error) {
            report = SettingsFailure(kind, error.what());
            status = kUsageOrSettings;
        }

        // A held-back source is said every time, also from the timer: a person has to look at it.
        const bool failed = report.outcome == CatalogueOutcome::Failed || report.outcome == CatalogueOutcome::HeldBack;
        if (options.json)
            out << ReportJson(report) << '\n';
        if (failed)
            err << "orbitrove-update: " << ReportLine(report) << '\n';
        else if (!options.json && !options.quiet)
            out << ReportLine(report) << '\n';
        out.flush();
    }
    return status;
}

}  // namespace orbitrove::update::cli
