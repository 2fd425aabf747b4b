#include "update/cli/StatusReport.h"

#include "fs/Files.h"
#include "host/SkymapHost.h"
#include "host/SkymapVersions.h"
#include "text/PrintSafe.h"
#include "update/Politeness.h"
#include "update/SourceState.h"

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
        row.nextDue = DecideFetch(state, target, now, policy).notBefore;
    // One failure is what the last error says; a run of them is worth its length.
    if (record.failingSince && record.lastAttempt && *record.failingSince < *record.lastAttempt)
        row.failingSince = record.failingSince;
    if (state.outcome == "failed")
        row.lastError = state.reason;
    return row;
}

std::string RegistrationLine(const RegistrationKey& key) {
    const auto keyName = [](const std::string& version) {
        return "HKCU\\" + text::PrintableText(host::HostKey(version));
    };
    if (key.bySetting)
        return "Registers into " + keyName(key.version) + " (chosen by the setting " + std::string(kSkymapKeyValue) +
               ")\n";
    const std::string passedOver =
        key.passedOver.empty() ? std::string()
                               : keyName(key.passedOver) + " has no " + host::kAltAzGridKey + " key";
    if (key.version.empty())
        return "Registers nowhere: " +
               (passedOver.empty() ? "no SkyMap Pro settings key (" + keyName("SkyMap Pro v<N>") + ") was found"
                                   : passedOver) +
               "\n";
    return "Registers into " + keyName(key.version) + (passedOver.empty() ? "" : " (" + passedOver + ", so it is passed over)") + "\n";
}

}  // namespace orbitrove::update::cli
