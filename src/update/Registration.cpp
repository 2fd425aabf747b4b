#include "update/Registration.h"

#include "host/CatalogueRegistration.h"

namespace orbitrove::update {

void RegisterWithHost(const settings::StoreLocations& locations, const Target& target, const std::string& skymapVersion,
                      ports::Dialogs& dialogs) {
    // Only reads SkyMap Pro's App Paths key, as the catalogue's place was found (Target.cpp).
    host::CatalogueRegistration(locations, skymapVersion, dialogs, settings::Registry::Access::Read)
        .catalogueDownloaded(target.kind, target.form, target.downloadDirectory);
}

}  // namespace orbitrove::update
