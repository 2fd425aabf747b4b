#pragma once
// SkyMap Pro detection, its data directory, and the catalogue paths written into its
// per-user settings. Each function makes its own Registry from the locations it is given first,
// as the applet's settings do (settings/AppSettings.h): one plain call at each handler.
#include <string>

#include "catalog/Catalogues.h"
#include "ports/Dialogs.h"
#include "settings/Registry.h"
#include "settings/Stores.h"

namespace orbitrove::host {

inline constexpr const char* kSkymapSoftwareKey = "Software\\SkyMap Software\\";
inline constexpr const char* kAppPathsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\SkyMap32.exe";
inline constexpr const char* kVersionWarning =
    "It appears that SkyMap Pro is not installed correctly on your computer.  \r\n"
    "You may however still use this programme to download data.";
inline constexpr const char* kDataDirectoryMissing = "SkyMap Data directory does not exist";

// The applet's version keys are kSkymapSoftwareKey followed by kVersionPrefix and 5..9; the
// updater also takes later ones (host/SkymapVersions.h).
inline constexpr const char* kVersionPrefix = "SkyMap Pro v";
inline constexpr int kFirstVersion = 5;
inline constexpr int kLastVersion = 9;

// Below the version's key.
inline constexpr const char* kAltAzGridKey = "AltAzGrid";
inline constexpr const char* kCometKey = "Comet";
inline constexpr const char* kAsteroidKey = "Asteroid";
inline constexpr const char* kEarthSatKey = "EarthSat";
inline constexpr const char* kCatalogValue = "Catalog";
inline constexpr const char* kTleFileValue = "TLEFile";

// SkyMap Pro's data folder, beside its program file.
inline constexpr const char* kDataFolder = "Data";

// Where SkyMap Pro reads a catalogue's path: the subkey below the version's key and the value.
struct RegistrationPlace {
    const char* key;
    const char* value;
};
RegistrationPlace PlaceOf(catalog::Registration registration);

// The version's key below HKEY_CURRENT_USER, or its subkey sub when one is given.
std::string HostKey(const std::string& skymapVersion, const std::string& sub = {});

// The asteroid catalogue forms' types, by radio index (the catalogue table's order).
std::string AsteroidTypeForIndex(int index);
// The radio index of an exactly matching type, -1 for anything else.
int IndexForAsteroidType(const std::string& type);

// The radio group as the type selection sees it; the UI implements it.
class AsteroidTypeSelector {
public:
    virtual ~AsteroidTypeSelector() = default;
    virtual int selectedIndex() const = 0;
    // A change of the selection runs the group's click handler, as a user's click would.
    virtual void selectIndex(int index) = 0;
};

// The highest of "SkyMap Pro v5".."SkyMap Pro v9" present, or empty after the warning box.
std::string CheckSkymapVersion(const settings::StoreLocations& locations, ports::Dialogs& dialogs);

// dir becomes SkyMap Pro's Data directory, or downloadPath when the App Paths key is missing
// or not openable with the access asked (the window asks full access, which a machine store the
// user may not write refuses); after "SkyMap Data directory does not exist" it keeps its value.
void CheckSkymapInstallPath(const settings::StoreLocations& locations, std::string& dir,
                            const std::string& downloadPath, ports::Dialogs& dialogs,
                            settings::Registry::Access machineAccess = settings::Registry::Access::Full);

// Default for an empty SkyMap Pro asteroid catalogue, then the stored type selected.
void CheckSkymapAstCat(const settings::StoreLocations& locations, const std::string& skymapVersion,
                       const std::string& downloadPath, AsteroidTypeSelector& selector);

// Registers comet, standard asteroid and satellite paths below the version's key.
void UpdateReg(const settings::StoreLocations& locations, const std::string& skymapVersion);

// The host part of the asteroid CHANGE: registers the chosen type's catalogue path.
void RegisterAsteroidCatalog(const settings::StoreLocations& locations, const std::string& asteroidType,
                             const std::string& skymapVersion, const std::string& downloadPath,
                             ports::Dialogs& dialogs,
                             settings::Registry::Access machineAccess = settings::Registry::Access::Full);

}  // namespace orbitrove::host
