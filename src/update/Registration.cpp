#include "update/Registration.h"

#include "host/CatalogueRegistration.h"

namespace orbitrove::update {

void RegisterWithHost(const Target& target, const std::string& skymapVersion, ports::Dialogs& dialogs) {
    host::CatalogueRegistration(skymapVersion, dialogs).catalogueDownloaded(target.kind, target.form,
                                                                             target.downloadDirectory);
}

}  // namespace orbitrove::update
