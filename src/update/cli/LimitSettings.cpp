/*
 * Overrides the run's built-in limits with those stored below kUpdaterKey. One opened registry key
 * serves four reads through PositiveDword, which separates an absent value, leaving the default,
 * from an unusable one, which ends in a SettingsError. Values are applied one after another, so
 * options may already hold some of them when a later one throws.
 */
#include "update/cli/LimitSettings.h"

#include <cstdint>
#include <optional>
#include <string>

#include "settings/Registry.h"
#include "update/SourceState.h"
#include "update/Target.h"

namespace orbitrove::update::cli {

namespace {

// The value as a positive number; nothing when absent.
std::optional<std::uint32_t> PositiveDword(settings::Registry& registry, std::string_view name) {
    const std::string value(name);
    try {
        if (!registry.valueExists(value))
            return std::nullopt;
        const std::int32_t number = registry.readInteger(value);
        // The number is signed, so the largest accepted is 2147483647, which also fits a 32-bit
        // long below.
        if (number > 0)
            return static_cast<std::uint32_t>(number);
    } catch (const std::exception&) {
        // a value of another type: said below like a zero
    }
    throw SettingsError("The setting " + std::string(kUpdaterKey) + ", \"" + value + "\" must be a DWORD above 0");
}

}  // namespace

void ApplyLimitSettings(UpdateOptions& options) {
    std::optional<settings::Registry> registry;
    try {
        registry.emplace(options.locations);
        if (!registry->openKey(std::string(kUpdaterKey), false))
            return;
    } catch (const std::exception& error) {
        throw SettingsError("Cannot read " + std::string(kUpdaterKey) + ": " + error.what());
    }
    NetworkOptions& network = options.network;
    if (const auto seconds = PositiveDword(*registry, kConnectTimeoutValue))
        network.connectTimeoutSeconds = static_cast<long>(*seconds);
    if (const auto seconds = PositiveDword(*registry, kLowSpeedValue))
        network.lowSpeedSeconds = static_cast<long>(*seconds);
    if (const auto seconds = PositiveDword(*registry, kDeadlineValue))
        network.deadline = std::chrono::seconds(*seconds);
    // Widened before the shift: 4096 MiB is 4294967296 bytes, which in 32 bits would wrap to 0.
    if (const auto megabytes = PositiveDword(*registry, kMaxCatalogueValue))
        options.maxCatalogueBytes = std::uint64_t{*megabytes} << 20;
    registry->closeKey();
}

}  // namespace orbitrove::update::cli
