#pragma once
// The one way catalogues are registered with SkyMap Pro: the window's configuration panels, its
// start-up and the headless updater all come here, so they write the same values in the same order.
#include <optional>
#include <string>

#include "catalog/Catalogues.h"
#include "ports/Dialogs.h"
#include "settings/Registry.h"
#include "settings/Stores.h"

namespace orbitrove::host {

class CatalogueRegistration {
public:
    // skymapVersion is SkyMap Pro's version key as found (empty: not installed); it is read at
    // each call, so a caller may pass the string it updates. Messages (no Data directory) go to dialogs.
    // locations are the stores the program chose; like skymapVersion they must outlive the service.
    // machineAccess: how SkyMap Pro's App Paths key is opened (CheckSkymapInstallPath); the
    // window asks full access, the updater only reads.
    CatalogueRegistration(const settings::StoreLocations& locations, const std::string& skymapVersion,
                          ports::Dialogs& dialogs,
                          settings::Registry::Access machineAccess = settings::Registry::Access::Full);

    // Every catalogue of the stored download directory (the applet's UpdateReg), also without
    // a SkyMap Pro version: the download directory is read all the same.
    void registerDownloadDirectory();
    // The Download Path CHANGE: as registerDownloadDirectory, only when SkyMap Pro was found.
    void downloadDirectoryChanged();
    // The asteroid CHANGE: the chosen type's catalogue, in the download directory or SkyMap
    // Pro's Data directory as its form says.
    void asteroidTypeChosen(const std::string& asteroidType, const std::string& downloadPath);
    // After a download: the asteroid catalogue by its form, every other kind (or an asteroid
    // without a form) as registerDownloadDirectory.
    void catalogueDownloaded(catalog::Kind kind, std::optional<catalog::AsteroidForm> form,
                             const std::string& downloadDirectory);

private:
    const settings::StoreLocations& locations_;
    const std::string& skymapVersion_;
    ports::Dialogs& dialogs_;
    settings::Registry::Access machineAccess_;
};

}  // namespace orbitrove::host
