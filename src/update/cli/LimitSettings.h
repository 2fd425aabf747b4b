#pragma once
// The updater's limits, read once per run from DWORDs under kUpdaterKey
// (HKCU\Software\Vantrell\Orbitrove\Updater); an absent value keeps the built-in default.
#include <string_view>

#include "update/Updater.h"

namespace orbitrove::update::cli {

inline constexpr std::string_view kConnectTimeoutValue = "ConnectTimeoutSeconds";  // default 30
inline constexpr std::string_view kLowSpeedValue = "LowSpeedSeconds";  // under 1 KiB/s this long ends a fetch; 60
inline constexpr std::string_view kDeadlineValue = "DeadlineSeconds";  // one catalogue's whole fetch; 1800
inline constexpr std::string_view kMaxCatalogueValue = "MaxCatalogueMegabytes";  // MiB, unpacked; 2048

// Fills the connect, low-speed and deadline limits of options.network and
// options.maxCatalogueBytes from the stores at options.locations. Throws SettingsError naming the value when one is not a DWORD
// above 0.
void ApplyLimitSettings(UpdateOptions& options);

}  // namespace orbitrove::update::cli
