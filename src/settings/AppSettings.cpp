#include "settings/AppSettings.h"

namespace orbitrove::settings {
// Placeholder until the settings handlers land.
void CheckDownloadPath(std::string& directory) { directory.clear(); }
void CheckFormspecs(FormspecsTarget&) {}
void SaveFormspecs(Colour, Colour, bool) {}
void StoreFloppyChoice(FloppyChoice, bool) {}
bool ReadAsteroidFloppyChoice() { return false; }
std::string ReadCatalogUrl(const std::string&) { return {}; }
std::string ReadAsteroidType(bool) { return {}; }
}  // namespace orbitrove::settings
