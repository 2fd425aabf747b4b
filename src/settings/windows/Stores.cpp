// On Windows the stores are the real registry: Orbitrove's keys and SkyMap Pro's both in
// HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE read only. There are no files and no Wine prefix.
#include "settings/Stores.h"
#include "settings/windows/Win32Hive.h"

namespace orbitrove::settings {

// No file: the root's name stands for the store in messages.
StoreLocations StoreLocations::fromEnvironment() {
    StoreLocations locations;
    locations.currentUser = RootName(RootKey::CurrentUser);
    locations.localMachine = RootName(RootKey::LocalMachine);
    return locations;
}

std::unique_ptr<Hive> OpenHive(RootKey root, const StoreLocations& locations) {
    const bool readOnly = root == RootKey::LocalMachine || locations.currentUserReadOnly;
    return std::make_unique<Win32Hive>(root, readOnly ? Win32Hive::Access::ReadOnly : Win32Hive::Access::ReadWrite);
}

}  // namespace orbitrove::settings
