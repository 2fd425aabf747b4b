#include "host/SkymapHost.h"

#include <optional>
#include <string_view>

#include "host/HostPaths.h"
#include "settings/AppSettings.h"
#include "fs/Files.h"
#include "fs/Paths.h"
#include "settings/Registry.h"

namespace orbitrove::host {

namespace {

using settings::Registry;

using catalog::AsteroidForm;
using catalog::Kind;

// The standard form is the one registered in the download directory by UpdateReg.
constexpr AsteroidForm kStandardForm = AsteroidForm::SkyMapCat;

std::string TypeOf(AsteroidForm form) { return std::string(catalog::Info(form).type); }

// An empty directory would register a bare separator and a file name; such a value is skipped.
void WriteCatalogPath(const settings::StoreLocations& locations, Registry& registry, const char* valueName,
                      const std::string& directory, std::string_view fileName) {
    if (directory.empty())
        return;
    registry.writeString(valueName, ToHostPath(locations.winePrefix, fs::JoinPath(directory, std::string(fileName))));
}

// Opens the version's subkey for the kind's registration and writes the file's path there.
void RegisterFile(const settings::StoreLocations& locations, Registry& registry, const std::string& skymapVersion,
                  const RegistrationPlace& place, const std::string& directory, std::string_view fileName) {
    registry.openKey(HostKey(skymapVersion, place.key), false);
    WriteCatalogPath(locations, registry, place.value, directory, fileName);
    registry.closeKey();
}

}  // namespace

std::string HostKey(const std::string& skymapVersion, const std::string& sub) {
    std::string key = std::string(kSkymapSoftwareKey) + skymapVersion;
    if (!sub.empty())
        key += "\\" + sub;
    return key;
}

RegistrationPlace PlaceOf(catalog::Registration registration) {
    switch (registration) {
    case catalog::Registration::CometCatalog: return {kCometKey, kCatalogValue};
    case catalog::Registration::SatelliteTleFile: return {kEarthSatKey, kTleFileValue};
    case catalog::Registration::AsteroidCatalog: return {kAsteroidKey, kCatalogValue};
    }
    return {kCometKey, kCatalogValue};
}

std::string AsteroidTypeForIndex(int index) {
    return index >= 0 && index < static_cast<int>(catalog::kAsteroidForms.size())
               ? std::string(catalog::kAsteroidForms[static_cast<std::size_t>(index)].type)
               : std::string();
}

int IndexForAsteroidType(const std::string& type) {
    const std::optional<AsteroidForm> form = catalog::FormForType(type);
    return form ? static_cast<int>(*form) : -1;
}

std::string CheckSkymapVersion(const settings::StoreLocations& locations, ports::Dialogs& dialogs) {
    std::string version;
    {
        Registry registry(locations);
        // Every test runs; a later (higher) version replaces an earlier one.
        for (int number = kFirstVersion; number <= kLastVersion; ++number) {
            const std::string name = kVersionPrefix + std::to_string(number);
            if (registry.keyExists(HostKey(name)))
                version = name;
        }
    }
    if (version.empty())
        dialogs.show(ports::DialogKind::Warning, kVersionWarning, ports::DialogButtons::Ok);
    return version;
}

void CheckSkymapInstallPath(const settings::StoreLocations& locations, std::string& dir,
                            const std::string& downloadPath, ports::Dialogs& dialogs,
                            settings::Registry::Access machineAccess) {
    std::string programPath;
    {
        Registry registry(locations);
        registry.setRootKey(settings::RootKey::LocalMachine);
        registry.setAccess(machineAccess);
        // A machine store this user may not write refuses full access: treated as not registered.
        if (!registry.keyExists(kAppPathsKey)) {
            dir = downloadPath;
            return;
        }
        registry.openKey(kAppPathsKey, false);
        programPath = FromHostPath(locations.winePrefix, registry.readString(""));
        registry.closeKey();
    }

    // Taken as stored: quote marks stay and nothing is expanded.
    const std::string::size_type last = programPath.rfind(fs::kPathSeparator);
    if (last != std::string::npos) {
        const std::string dataDirectory =
            ResolveHostPath(locations.winePrefix, fs::JoinPath(programPath.substr(0, last), kDataFolder));
        if (fs::IsExistingDirectory(dataDirectory)) {
            dir = dataDirectory;
            return;
        }
    }
    dialogs.show(ports::DialogKind::Plain, kDataDirectoryMissing, ports::DialogButtons::Ok);
}

void CheckSkymapAstCat(const settings::StoreLocations& locations, const std::string& skymapVersion,
                       const std::string& downloadPath, AsteroidTypeSelector& selector) {
    std::string type;
    {
        Registry registry(locations);
        if (!skymapVersion.empty() && registry.keyExists(HostKey(skymapVersion, kAsteroidKey))) {
            registry.openKey(HostKey(skymapVersion, kAsteroidKey), false);
            // Only an empty catalogue gets the default; whatever SkyMap Pro holds otherwise stays.
            if (registry.readString(kCatalogValue).empty())
                WriteCatalogPath(locations, registry, kCatalogValue, downloadPath,
                                 catalog::Info(kStandardForm).fileName);
        }
        registry.closeKey();

        registry.openKey(settings::keys::kAst, true);
        type = registry.readString(settings::values::kAsteroidType);
        registry.closeKey();
    }

    // The selection's click handler opens the registry itself, so ours is released first.
    const int index = IndexForAsteroidType(type);
    if (index >= 0 && index != selector.selectedIndex())
        selector.selectIndex(index);
}

void UpdateReg(const settings::StoreLocations& locations, const std::string& skymapVersion) {
    // Read afresh: a directory stored a moment ago is the one to register.
    std::string directory;
    settings::CheckDownloadPath(locations, directory);

    if (skymapVersion.empty())
        return;
    Registry registry(locations);
    if (!registry.keyExists(HostKey(skymapVersion, kAltAzGridKey)))
        return;

    // The subkeys are not tested: a missing one fails the write that follows it.
    const catalog::Catalogue& comet = catalog::Info(Kind::Comet);
    RegisterFile(locations, registry, skymapVersion, PlaceOf(comet.registration), directory, comet.fileName);

    registry.openKey(settings::keys::kAst, false);
    const std::string type = registry.readString(settings::values::kAsteroidType);
    registry.closeKey();

    // Only the standard type lives in the download directory; the asteroid CHANGE owns the others.
    const RegistrationPlace asteroid = PlaceOf(catalog::Info(Kind::Asteroid).registration);
    registry.openKey(HostKey(skymapVersion, asteroid.key), false);
    if (type == TypeOf(kStandardForm))
        WriteCatalogPath(locations, registry, asteroid.value, directory, type);
    registry.closeKey();

    const catalog::Catalogue& satellite = catalog::Info(Kind::Satellite);
    RegisterFile(locations, registry, skymapVersion, PlaceOf(satellite.registration), directory, satellite.fileName);
}

void RegisterAsteroidCatalog(const settings::StoreLocations& locations, const std::string& asteroidType,
                             const std::string& skymapVersion, const std::string& downloadPath,
                             ports::Dialogs& dialogs, settings::Registry::Access machineAccess) {
    // For every type, so that a missing Data directory is reported whatever was chosen.
    std::string dataDirectory;
    CheckSkymapInstallPath(locations, dataDirectory, downloadPath, dialogs, machineAccess);

    const std::optional<AsteroidForm> form = catalog::FormForType(asteroidType);
    if (!form || skymapVersion.empty())
        return;
    Registry registry(locations);
    if (!registry.keyExists(HostKey(skymapVersion, kAsteroidKey)))
        return;
    const bool inDownloadDirectory = catalog::Info(*form).placement == catalog::Placement::DownloadDirectory;
    registry.openKey(HostKey(skymapVersion, kAsteroidKey), false);
    WriteCatalogPath(locations, registry, kCatalogValue, inDownloadDirectory ? downloadPath : dataDirectory,
                     catalog::Info(*form).fileName);
    registry.closeKey();
}

}  // namespace orbitrove::host
