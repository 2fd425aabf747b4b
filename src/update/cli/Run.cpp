#include "update/cli/Run.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include "host/SkymapHost.h"
#include "update/Registration.h"
#include "update/Updater.h"
#include "update/cli/ProgressBar.h"
#include "update/cli/ReportText.h"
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

}  // namespace

int Run(const Options& options, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    if (options.help) {
        out << kUsage;
        return kAllCurrent;
    }
    if (options.version) {
        out << "orbitrove-update " ORBITROVE_VERSION "\n";
        return kAllCurrent;
    }

    StderrDialogs dialogs(err, options.quiet);
    // Asked once, and only when a catalogue is to be registered.
    std::optional<std::string> skymapVersion;

    // The bar of the file in flight; its line makes way for any message.
    std::unique_ptr<ProgressBar> bar;

    UpdateOptions update;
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
            if (report.outcome == Outcome::Failed && status == kAllCurrent)
                status = kSomeFailed;
        } catch (const SettingsError& error) {
            report = SettingsFailure(kind, error.what());
            status = kUsageOrSettings;
        }

        const bool failed = report.outcome == Outcome::Failed;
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
