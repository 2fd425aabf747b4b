#pragma once
// Everything the updater takes from the settings store, read once at the start of a run into one
// value: the download folder, each catalogue's source and the asteroid form, the SkyMap Pro key
// to register into, the network limits, the minimum interval, and the stores its state is kept
// in. A damaged setting stops the run with a SettingsError that names the key, the value and
// what it holds; a store that cannot be read names its file.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "catalog/Catalogues.h"
#include "schedule/Policy.h"
#include "settings/Stores.h"
#include "update/Transfer.h"

namespace orbitrove::update {

// A setting the updater cannot work with (no download directory, a damaged value, an
// unreadable store).
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The updater's own key below HKEY_CURRENT_USER: its settings as values, its state per
// catalogue as subkeys (SourceState.h).
inline constexpr std::string_view kUpdaterKey = "Software\\Vantrell\\Orbitrove\\Updater";

// DWORDs below kUpdaterKey; an absent value keeps the default beside it.
inline constexpr std::string_view kMinimumIntervalValue = "MinimumIntervalMinutes";  // 0 or more; 120
inline constexpr std::string_view kConnectTimeoutValue = "ConnectTimeoutSeconds";    // above 0; 30
inline constexpr std::string_view kLowSpeedValue = "LowSpeedSeconds";  // under 1 KiB/s this long ends a fetch; 60
inline constexpr std::string_view kDeadlineValue = "DeadlineSeconds";  // one catalogue's whole fetch; 1800
inline constexpr std::string_view kMaxCatalogueValue = "MaxCatalogueMegabytes";  // MiB, unpacked; 2048
// A string below kUpdaterKey, e.g. "SkyMap Pro v11": the SkyMap Pro key to register into
// instead of the detected one (Registration.h checks that it exists and can be registered into).
inline constexpr std::string_view kSkymapKeyValue = "SkyMapKey";

// No catalogue grows past this, unpacked or not, unless kMaxCatalogueValue says otherwise.
inline constexpr std::uint64_t kDefaultMaxCatalogueBytes = std::uint64_t{2} << 30;

struct UpdaterSettings {
    settings::StoreLocations locations;  // where these came from; the state is kept there too
    std::string downloadDirectory;       // as stored; empty when none is set
    // Each kind's configured source, and the asteroid forms' (by form); empty: the table's default.
    std::array<std::string, catalog::kCatalogues.size()> sources;
    std::array<std::string, catalog::kAsteroidForms.size()> asteroidSources;
    catalog::AsteroidForm asteroidForm = catalog::AsteroidForm::SkyMapCat;  // the applet's choice
    std::optional<std::string> skymapKey;  // kSkymapKeyValue when set, of the form "SkyMap Pro v<N>"

    schedule::PolicySettings policy;  // its minimum interval; the rest as built in
    NetworkOptions network;           // its connect, low-speed and deadline limits
    std::uint64_t maxCatalogueBytes = kDefaultMaxCatalogueBytes;
};

// Reads every setting above from the stores at locations. Throws SettingsError.
UpdaterSettings ReadUpdaterSettings(const settings::StoreLocations& locations);

// How a message names a value: HKCU\<key>, "<name>".
std::string SettingName(std::string_view key, std::string_view name);

// The error for a store that exists but cannot be read, naming its file once.
SettingsError StoreUnreadable(const settings::StoreLocations& locations, const std::exception& error);

}  // namespace orbitrove::update
