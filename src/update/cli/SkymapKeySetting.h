#pragma once
// The SkyMap Pro settings key the updater registers into when the user names one: the string
// kSkymapKeyValue under kUpdaterKey, e.g. "SkyMap Pro v11", overriding the detection of the
// highest version. A wrong name stops the run rather than registering somewhere unexpected.
#include <optional>
#include <string>
#include <string_view>

#include "settings/Stores.h"

namespace orbitrove::update::cli {

inline constexpr std::string_view kSkymapKeyValue = "SkyMapKey";

// The named version key as the registry stores its name (the registry ignores ASCII case);
// nothing when the value is absent or empty, which leaves the choice to the detection. Throws
// SettingsError when the value is not a string, not of the form "SkyMap Pro v<N>" or names a
// key that does not exist, and when the store cannot be read.
std::optional<std::string> ChosenSkymapKey(const settings::StoreLocations& locations);

}  // namespace orbitrove::update::cli
