#pragma once
// Where the two registry roots live on this platform, and how a handler opens one.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "settings/Hive.h"
#include "settings/WineCalls.h"

namespace orbitrove::settings {

enum class RootKey { CurrentUser, LocalMachine };

// Root names as the registry tools spell them: "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE".
std::string RootName(RootKey root);
// Accepts HKCU, HKLM and the long forms, in any letter case.
std::optional<RootKey> ParseRootName(const std::string& name);

struct StoreLocations {
    // The SQLite files of the two roots.
    std::filesystem::path currentUser;
    std::filesystem::path localMachine;
    // Force a root to open for reading only, whatever the file permissions say
    // (root passes permission checks; tests need a read-only machine store all the same).
    bool currentUserReadOnly = false;
    bool localMachineReadOnly = false;
    // A Wine prefix that holds SkyMap Pro's settings: its keys are read and written there
    // (posix/WinePrefix.h); none keeps every key in the files above.
    std::optional<std::filesystem::path> winePrefix;
    // How Wine's programs are run for that prefix: their deadline and the flag that ends them.
    WineCalls wineCalls;

    // $XDG_CONFIG_HOME (default ~/.config) and the first entry of $XDG_CONFIG_DIRS
    // (default /etc/xdg), each followed by orbitrove/registry/<ROOT>.db (posix/Stores.cpp). On
    // Windows the stores are the registry itself and no path is needed (windows/Stores.cpp).
    // Each program's main builds its locations from here once and passes them down.
    static StoreLocations fromEnvironment();
};

// Opens the root's store: for writing when the process may write it (creating the file and its
// folders on the first write), else for reading only. Never fails for a missing file: a store
// that does not exist yet reads as empty.
std::unique_ptr<Hive> OpenHive(RootKey root, const StoreLocations& locations);

}  // namespace orbitrove::settings
