#include "update/Politeness.h"

#include "settings/Hive.h"
#include "settings/Registry.h"
#include "update/Target.h"

namespace orbitrove::update {

std::chrono::minutes MinimumIntervalSetting(const settings::StoreLocations& locations) {
    constexpr std::chrono::minutes kDefault = std::chrono::hours(2);
    try {
        settings::Registry registry(locations);
        if (!registry.openKey(std::string(kUpdaterKey), false))
            return kDefault;
        const std::string name(kMinimumIntervalValue);
        if (!registry.valueExists(name))
            return kDefault;
        const std::int32_t minutes = registry.readInteger(name);
        registry.closeKey();
        if (minutes < 0)
            throw SettingsError("");
        return std::chrono::minutes(minutes);
    } catch (const settings::HiveError& error) {
        // The store itself is damaged: that, not the value, is what a person must mend.
        throw SettingsError(std::string("Cannot read the settings: ") + error.what());
    } catch (const std::exception&) {
        throw SettingsError("The setting " + std::string(kUpdaterKey) + ", \"" + std::string(kMinimumIntervalValue) +
                            "\" must be a DWORD of 0 or more minutes");
    }
}

schedule::Reply ReplyOf(const TransferResult& transfer) {
    schedule::Reply reply;
    const bool http = transfer.finalUrl.rfind("http", 0) == 0;
    if (!http) {
        reply.status = transfer.status == TransferStatus::Complete ? 200 : 0;
        return reply;
    }
    reply.status = static_cast<int>(transfer.responseCode);
    reply.redirectLoop = transfer.redirectLoop;
    if (!transfer.retryAfter.empty())
        reply.retryAfter = transfer.retryAfter;
    return reply;
}

}  // namespace orbitrove::update
