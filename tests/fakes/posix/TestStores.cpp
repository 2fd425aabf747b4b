// SQLite files in the test's own folder: removed with it.
#include "TestStores.h"

namespace orbitrove::testing {

settings::StoreLocations TestStoreLocations(const std::filesystem::path& dir) {
    settings::StoreLocations locations;
    locations.currentUser = dir / "registry" / "HKEY_CURRENT_USER.db";
    locations.localMachine = dir / "machine" / "HKEY_LOCAL_MACHINE.db";
    return locations;
}

void ClearTestStores(const settings::StoreLocations&) {}

std::unique_ptr<settings::Hive> WritableTestHive(settings::RootKey root, const settings::StoreLocations& locations) {
    settings::StoreLocations writable = locations;
    writable.currentUserReadOnly = false;
    writable.localMachineReadOnly = false;
    return settings::OpenHive(root, writable);
}

}  // namespace orbitrove::testing
