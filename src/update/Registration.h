#pragma once
// Tells SkyMap Pro of a new catalogue the way the applet does after its own downloads.
#include "ports/Dialogs.h"
#include "update/Target.h"

namespace orbitrove::update {

// Comet and satellite: the applet's UpdateReg; asteroid: its asteroid registration of the
// chosen form. Messages (SkyMap Pro missing, no Data directory) go to dialogs.
void RegisterWithHost(const Target& target, const std::string& skymapVersion, ports::Dialogs& dialogs);

}  // namespace orbitrove::update
