// The registry of the test program's Wine prefix: the keys the applet and SkyMap Pro use are
// removed before and after each test, SkyMap Pro's App Paths entry from both registry views.
#include "TestStores.h"

#include <windows.h>

#include "host/SkymapHost.h"
#include "settings/windows/Win32Hive.h"
#include "text/windows/Utf16.h"

namespace orbitrove::testing {

settings::StoreLocations TestStoreLocations(const std::filesystem::path&) {
    settings::StoreLocations locations = settings::StoreLocations::fromEnvironment();
    ClearTestStores(locations);
    return locations;
}

void ClearTestStores(const settings::StoreLocations&) {
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Vantrell");
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\SkyMap Software");
    const std::wstring appPaths = text::WideFromUtf8(host::kAppPathsKey).value();
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY})
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, appPaths.c_str(), view, 0);
}

std::unique_ptr<settings::Hive> WritableTestHive(settings::RootKey root, const settings::StoreLocations&) {
    return std::make_unique<settings::Win32Hive>(root, settings::Win32Hive::Access::ReadWrite);
}

}  // namespace orbitrove::testing
