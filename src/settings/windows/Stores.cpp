// On Windows the stores are the real registry: Orbitrove's keys and SkyMap Pro's both in
// HKEY_CURRENT_USER. There are no files and no Wine prefix.
#include "settings/Stores.h"

#include <windows.h>

#include "settings/windows/Win32Hive.h"

namespace orbitrove::settings {

namespace {

// Whether this process may write HKEY_LOCAL_MACHINE\Software: an elevated administrator's may,
// a standard user's may not. A key there opens with full access rights only then, so the
// applet finds SkyMap Pro's App Paths entry only then; the updater reads it either way.
bool MayWriteMachineSoftware() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

}  // namespace

// No file: the root's name stands for the store in messages.
StoreLocations StoreLocations::fromEnvironment() {
    StoreLocations locations;
    locations.currentUser = RootName(RootKey::CurrentUser);
    locations.localMachine = RootName(RootKey::LocalMachine);
    return locations;
}

std::unique_ptr<Hive> OpenHive(RootKey root, const StoreLocations& locations) {
    const bool readOnly = root == RootKey::LocalMachine
                              ? locations.localMachineReadOnly || !MayWriteMachineSoftware()
                              : locations.currentUserReadOnly;
    return std::make_unique<Win32Hive>(root, readOnly ? Win32Hive::Access::ReadOnly : Win32Hive::Access::ReadWrite);
}

}  // namespace orbitrove::settings
