#pragma once
// Tells SkyMap Pro of a new catalogue the way the applet does after its own downloads.
#include "ports/Dialogs.h"
#include "settings/Stores.h"
#include "update/Target.h"

namespace orbitrove::update {

// The target's catalogue through host::CatalogueRegistration, the window's own registration.
// Messages (no Data directory) go to dialogs.
void RegisterWithHost(const settings::StoreLocations& locations, const Target& target, const std::string& skymapVersion,
                      ports::Dialogs& dialogs);

}  // namespace orbitrove::update
