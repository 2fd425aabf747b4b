#include "update/Registration.h"

#include "host/SkymapHost.h"

namespace orbitrove::update {

void RegisterWithHost(const Target& target, const std::string& skymapVersion, ports::Dialogs& dialogs) {
    if (target.kind == catalog::Kind::Asteroid && target.form)
        host::RegisterAsteroidCatalog(std::string(catalog::Info(*target.form).type), skymapVersion,
                                      target.downloadDirectory, dialogs);
    else
        host::UpdateReg(skymapVersion);
}

}  // namespace orbitrove::update
