#include "settings/Stores.h"

#include <stdexcept>

namespace orbitrove::settings {
// Placeholder until the SQLite stores land.
std::string RootName(RootKey root) { return root == RootKey::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE"; }
std::optional<RootKey> ParseRootName(const std::string&) { return std::nullopt; }
StoreLocations StoreLocations::fromEnvironment() { return {}; }
namespace { StoreLocations g_locations; }
const StoreLocations& StoreLocations::current() { return g_locations; }
void StoreLocations::setCurrent(StoreLocations locations) { g_locations = std::move(locations); }
void StoreLocations::resetCurrent() { g_locations = {}; }
std::unique_ptr<Hive> OpenHive(RootKey, const StoreLocations&) { throw HiveError("store not available"); }
}  // namespace orbitrove::settings
