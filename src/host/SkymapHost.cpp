#include "host/SkymapHost.h"

#include <iterator>

#include "settings/AppSettings.h"
#include "fs/Files.h"
#include "fs/Paths.h"
#include "settings/Registry.h"

namespace orbitrove::host {

namespace {

using settings::Registry;

constexpr const char* kAsteroidTypes[] = {"SkyMap.cat", "MPCORB.DAT", "ASTORB.DAT"};
constexpr int kStandardIndex = 0;

// An empty directory would register a bare separator and a file name; such a value is skipped.
void WriteCatalogPath(Registry& registry, const char* valueName, const std::string& directory,
                      const std::string& fileName) {
    if (directory.empty())
        return;
    registry.writeString(valueName, fs::JoinPath(directory, fileName));
}

}  // namespace

std::string HostKey(const std::string& skymapVersion, const std::string& sub) {
    std::string key = std::string(kSkymapSoftwareKey) + skymapVersion;
    if (!sub.empty())
        key += "\\" + sub;
    return key;
}

std::string AsteroidTypeForIndex(int index) {
    return index >= 0 && index < static_cast<int>(std::size(kAsteroidTypes)) ? kAsteroidTypes[index] : std::string();
}

int IndexForAsteroidType(const std::string& type) {
    for (int i = 0; i < static_cast<int>(std::size(kAsteroidTypes)); ++i)
        if (type == kAsteroidTypes[i])
            return i;
    return -1;
}

std::string CheckSkymapVersion(ports::Dialogs& dialogs) {
    std::string version;
    {
        Registry registry;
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

void CheckSkymapInstallPath(std::string& dir, const std::string& downloadPath, ports::Dialogs& dialogs) {
    std::string programPath;
    {
        Registry registry;
        registry.setRootKey(settings::RootKey::LocalMachine);
        // A machine store this user may not write refuses full access: treated as not registered.
        if (!registry.keyExists(kAppPathsKey)) {
            dir = downloadPath;
            return;
        }
        registry.openKey(kAppPathsKey, false);
        programPath = registry.readString("");
        registry.closeKey();
    }

    // Taken as stored: quote marks stay and nothing is expanded.
    const std::string::size_type last = programPath.rfind(fs::kPathSeparator);
    if (last != std::string::npos) {
        const std::string dataDirectory = fs::JoinPath(programPath.substr(0, last), kDataFolder);
        if (fs::IsExistingDirectory(dataDirectory)) {
            dir = dataDirectory;
            return;
        }
    }
    dialogs.show(ports::DialogKind::Plain, kDataDirectoryMissing, ports::DialogButtons::Ok);
}

void CheckSkymapAstCat(const std::string& skymapVersion, const std::string& downloadPath,
                       AsteroidTypeSelector& selector) {
    std::string type;
    {
        Registry registry;
        if (!skymapVersion.empty() && registry.keyExists(HostKey(skymapVersion, kAsteroidKey))) {
            registry.openKey(HostKey(skymapVersion, kAsteroidKey), false);
            // Only an empty catalogue gets the default; whatever SkyMap Pro holds otherwise stays.
            if (registry.readString(kCatalogValue).empty())
                WriteCatalogPath(registry, kCatalogValue, downloadPath, kAsteroidTypes[kStandardIndex]);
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

void UpdateReg(const std::string& skymapVersion) {
    // Read afresh: a directory stored a moment ago is the one to register.
    std::string directory;
    settings::CheckDownloadPath(directory);

    if (skymapVersion.empty())
        return;
    Registry registry;
    if (!registry.keyExists(HostKey(skymapVersion, kAltAzGridKey)))
        return;

    // The subkeys are not tested: a missing one fails the write that follows it.
    registry.openKey(HostKey(skymapVersion, kCometKey), false);
    WriteCatalogPath(registry, kCatalogValue, directory, kCometFile);
    registry.closeKey();

    registry.openKey(settings::keys::kAst, false);
    const std::string type = registry.readString(settings::values::kAsteroidType);
    registry.closeKey();

    // Only the standard type lives in the download directory; the asteroid CHANGE owns the others.
    registry.openKey(HostKey(skymapVersion, kAsteroidKey), false);
    if (type == kAsteroidTypes[kStandardIndex])
        WriteCatalogPath(registry, kCatalogValue, directory, type);
    registry.closeKey();

    registry.openKey(HostKey(skymapVersion, kEarthSatKey), false);
    WriteCatalogPath(registry, kTleFileValue, directory, kSatelliteFile);
    registry.closeKey();
}

void RegisterAsteroidCatalog(const std::string& asteroidType, const std::string& skymapVersion,
                             const std::string& downloadPath, ports::Dialogs& dialogs) {
    // For every type, so that a missing Data directory is reported whatever was chosen.
    std::string dataDirectory;
    CheckSkymapInstallPath(dataDirectory, downloadPath, dialogs);

    const int index = IndexForAsteroidType(asteroidType);
    if (index < 0 || skymapVersion.empty())
        return;
    Registry registry;
    if (!registry.keyExists(HostKey(skymapVersion, kAsteroidKey)))
        return;
    registry.openKey(HostKey(skymapVersion, kAsteroidKey), false);
    WriteCatalogPath(registry, kCatalogValue, index == kStandardIndex ? downloadPath : dataDirectory, asteroidType);
    registry.closeKey();
}

}  // namespace orbitrove::host
