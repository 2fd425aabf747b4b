#pragma once
// The Wine prefix SkyMap Pro runs in, and which of its registry keys Orbitrove reads there.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings/Hive.h"
#include "settings/Stores.h"
#include "settings/WineCalls.h"

namespace orbitrove::settings {

// SkyMap Pro's keys, below HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE.
inline constexpr const char* kWineUserScope = "Software\\SkyMap Software";
inline constexpr const char* kWineMachineScope = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\SkyMap32.exe";

// The prefix to look at: the option's folder, else $WINEPREFIX, else ~/.wine.
std::filesystem::path WinePrefixCandidate(const std::optional<std::string>& option);

// Whether the prefix's registry holds SkyMap Pro's per-user key; calls bound a `wine reg` call.
bool HoldsSkymapKeys(const std::filesystem::path& prefix, const WineCalls& calls = {});

// Chooses the prefix for this process: the candidate when it holds SkyMap Pro's keys, else none.
// The caller puts it into the StoreLocations it builds, so every registry made from them uses it.
// Throws HiveError when the prefix's registry cannot be read.
std::optional<std::filesystem::path> SelectWinePrefix(const std::optional<std::string>& option,
                                                      const WineCalls& calls = {});

// Removes "--wine-prefix DIR" (or "--wine-prefix=DIR") from args and returns DIR; the last one
// given wins. std::invalid_argument when DIR is missing or empty.
std::optional<std::string> TakeWinePrefixOption(std::vector<std::string>& args);

// The root's hive with SkyMap Pro's keys in the prefix and every other key in own; calls bound
// the prefix's `wine reg` calls.
std::unique_ptr<Hive> OpenWineRoutedHive(RootKey root, std::unique_ptr<Hive> own, const std::filesystem::path& prefix,
                                         const WineCalls& calls = {});

}  // namespace orbitrove::settings
