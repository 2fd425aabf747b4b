#pragma once
// SkyMap Pro's version keys for the updater: every "SkyMap Pro v<N>" from v5 up, not only the
// applet's v5..v9, and a key the user names instead of the detected one.
#include <optional>
#include <string>
#include <string_view>

#include "settings/Stores.h"

namespace orbitrove::host {

// The digits of N in a key name "SkyMap Pro v<N>", the prefix compared without regard to ASCII
// case as the registry compares names; N is plain decimal digits without sign or leading zero.
// Nothing for any other name.
std::optional<std::string_view> VersionNumber(std::string_view keyName);

// Numeric order of two numbers VersionNumber returned, however many digits they have.
bool VersionBelow(std::string_view number, std::string_view other);

// Whether catalogues can be registered below the version key: the applet's registration
// writes only where the key has its kAltAzGridKey subkey, which SkyMap Pro makes when it runs.
bool Registrable(const settings::StoreLocations& locations, const std::string& versionKey);

struct VersionChoice {
    std::string version;     // the registrable version key with the highest N; empty when none is
    std::string passedOver;  // the highest key above it that is not registrable; empty when none
};

// Among the version keys below kSkymapSoftwareKey with N of at least kFirstVersion, names as the
// registry stores them.
VersionChoice ChooseSkymapVersion(const settings::StoreLocations& locations);

// ChooseSkymapVersion's version.
std::string LatestSkymapVersion(const settings::StoreLocations& locations);

// The existing version key whose name equals keyName as the registry compares names, as the
// registry stores it; nothing when there is none.
std::optional<std::string> FindSkymapVersion(const settings::StoreLocations& locations, std::string_view keyName);

}  // namespace orbitrove::host
