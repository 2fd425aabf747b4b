#pragma once
// Where SkyMap Pro's settings are read and its catalogues registered.
#include <string>

namespace orbitrove::update::cli {

// Makes the host layer use SkyMap Pro's registry inside the Wine prefix dir. False, with a
// reason, when this build cannot.
bool UseWinePrefix(const std::string& dir, std::string& reason);

}  // namespace orbitrove::update::cli
