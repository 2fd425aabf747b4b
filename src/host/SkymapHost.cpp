#include "host/SkymapHost.h"

namespace orbitrove::host {
// Placeholder until host detection lands.
std::string AsteroidTypeForIndex(int index) {
    static const char* const kTypes[] = {"SkyMap.cat", "MPCORB.DAT", "ASTORB.DAT"};
    return index >= 0 && index < 3 ? kTypes[index] : std::string();
}
int IndexForAsteroidType(const std::string& type) {
    for (int i = 0; i < 3; ++i)
        if (AsteroidTypeForIndex(i) == type)
            return i;
    return -1;
}
std::string CheckSkymapVersion(ports::Dialogs&) { return {}; }
void CheckSkymapInstallPath(std::string&, const std::string&, ports::Dialogs&) {}
void CheckSkymapAstCat(const std::string&, const std::string&, AsteroidTypeSelector&) {}
void UpdateReg(const std::string&) {}
void RegisterAsteroidCatalog(const std::string&, const std::string&, const std::string&, ports::Dialogs&) {}
}  // namespace orbitrove::host
