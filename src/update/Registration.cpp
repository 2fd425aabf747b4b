#include "update/Registration.h"

#include "host/CatalogueRegistration.h"

namespace orbitrove::update {

void RegisterWithHost(const settings::StoreLocations& locations, const Target& target, const std::string& skymapVersion,
                      ports::Dialogs& dialogs) {
    host::CatalogueRegistration(locations, skymapVersion, dialogs)
        .catalogueDownloaded(target.kind, target.form, target.downloadDirectory);
}

}  // namespace orbitrove::update
