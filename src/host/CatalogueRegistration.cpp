/*
 * Passes each registration event to UpdateReg or RegisterAsteroidCatalog with the stores, version,
 * dialogs and access it was built with.
 */
#include "host/CatalogueRegistration.h"

#include "host/SkymapHost.h"

namespace orbitrove::host {

CatalogueRegistration::CatalogueRegistration(const settings::StoreLocations& locations,
                                             const std::string& skymapVersion, ports::Dialogs& dialogs,
                                             settings::Registry::Access machineAccess)
    : locations_(locations), skymapVersion_(skymapVersion), dialogs_(dialogs), machineAccess_(machineAccess) {}

// UpdateReg reads the download directory from the settings, so a new one must be stored before
// this call.
void CatalogueRegistration::registerDownloadDirectory() { UpdateReg(locations_, skymapVersion_); }

void CatalogueRegistration::downloadDirectoryChanged() {
    if (!skymapVersion_.empty())
        UpdateReg(locations_, skymapVersion_);
}

void CatalogueRegistration::asteroidTypeChosen(const std::string& asteroidType, const std::string& downloadPath) {
    // Looks for the Data directory before testing the version, so a missing one is reported even
    // when the version is empty.
    RegisterAsteroidCatalog(locations_, asteroidType, skymapVersion_, downloadPath, dialogs_, machineAccess_);
}

void CatalogueRegistration::catalogueDownloaded(catalog::Kind kind, std::optional<catalog::AsteroidForm> form,
                                                const std::string& downloadDirectory) {
    // The fallback does not use downloadDirectory; it registers the stored one.
    if (kind == catalog::Kind::Asteroid && form)
        asteroidTypeChosen(std::string(catalog::Info(*form).type), downloadDirectory);
    else
        registerDownloadDirectory();
}

}  // namespace orbitrove::host
