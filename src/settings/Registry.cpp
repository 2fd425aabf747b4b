#include "settings/Registry.h"

namespace orbitrove::settings {
// Placeholder until the registry access object lands.
Registry::Registry(const StoreLocations& locations) : locations_(locations) {}
Registry::~Registry() = default;
void Registry::setRootKey(RootKey root) { root_ = root; }
bool Registry::keyExists(const std::string&) { return false; }
bool Registry::openKey(const std::string&, bool) { return false; }
void Registry::closeKey() {}
bool Registry::valueExists(const std::string&) { return false; }
std::string Registry::readString(const std::string&) { return {}; }
std::int32_t Registry::readInteger(const std::string& name) { throw RegistryError("Failed to get data for '" + name + "'"); }
bool Registry::readBool(const std::string& name) { return readInteger(name) != 0; }
void Registry::writeString(const std::string& name, const std::string&) { throw RegistryError("Failed to set data for '" + name + "'"); }
void Registry::writeInteger(const std::string& name, std::int32_t) { throw RegistryError("Failed to set data for '" + name + "'"); }
void Registry::writeBool(const std::string& name, bool flag) { writeInteger(name, flag ? 1 : 0); }
Hive& Registry::hive() { return *hive_; }
}  // namespace orbitrove::settings
