#include "update/cli/StatusReport.h"

#include "fs/Files.h"
#include "host/SkymapHost.h"
#include "host/SkymapVersions.h"
#include "text/PrintSafe.h"
#include "update/Politeness.h"
#include "update/SourceState.h"
#include "update/cli/SkymapKeySetting.h"

namespace orbitrove::update::cli {

schedule::StatusRow StatusOf(const settings::StoreLocations& locations, const Target& target,
                             const schedule::PolicySettings& policy, schedule::TimePoint now) {
    schedule::StatusRow row;
    row.file = target.fileName;
    const SourceState state = LoadSourceState(locations, target.name);
    if (const auto size = fs::RegularFileSize(target.path)) {
        row.size = *size;
        // The count belongs to the file the updater wrote; a file put there by other means is not counted.
        if (!state.unit.empty() && state.bytes == row.size) {
            row.objects = state.records;
            row.unit = state.unit;
        }
    }
    row.lastSuccess = state.lastSuccess;
    // A state of another address is started afresh by the next run: due now.
    const schedule::SourceRecord& record = state;
    if (state.source == target.url)
        row.nextDue = schedule::Decide(record, now, policy).notBefore;
    // One failure is what the last error says; a run of them is worth its length.
    if (record.failingSince && record.lastAttempt && *record.failingSince < *record.lastAttempt)
        row.failingSince = record.failingSince;
    if (state.outcome == "failed")
        row.lastError = state.reason;
    return row;
}

std::string RegistrationLine(const settings::StoreLocations& locations) {
    if (const std::optional<std::string> chosen = ChosenSkymapKey(locations))
        return "Registers into HKCU\\" + text::PrintableText(host::HostKey(*chosen)) + " (chosen by the setting " +
               std::string(kSkymapKeyValue) + ")\n";
    std::string latest;
    try {
        latest = host::LatestSkymapVersion(locations);
    } catch (const std::exception& error) {
        throw SettingsError("Cannot read SkyMap Pro's settings: " + std::string(error.what()));
    }
    if (latest.empty())
        return "Registers nowhere: no SkyMap Pro settings key (HKCU\\" + host::HostKey("SkyMap Pro v<N>") +
               ") was found\n";
    return "Registers into HKCU\\" + text::PrintableText(host::HostKey(latest)) + "\n";
}

}  // namespace orbitrove::update::cli
