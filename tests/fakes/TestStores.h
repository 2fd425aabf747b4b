#pragma once
// The platform's side of TempStore: where a test's registry lives and how it is emptied. On
// Linux the stores are SQLite files in the test's folder (posix/TestStores.cpp); on Windows they
// are the registry itself, each test program in a Wine prefix of its own, emptied of the keys
// the applet and SkyMap Pro use before and after each test (windows/TestStores.cpp).
#include <filesystem>
#include <memory>

#include "settings/Hive.h"
#include "settings/Stores.h"

namespace orbitrove::testing {

// The locations of a test's stores, empty, for a test whose scratch folder is dir.
settings::StoreLocations TestStoreLocations(const std::filesystem::path& dir);
// Removes what a test left in its stores.
void ClearTestStores(const settings::StoreLocations& locations);
// A hive a test arranges values in, even where the code under test may only read.
std::unique_ptr<settings::Hive> WritableTestHive(settings::RootKey root, const settings::StoreLocations& locations);

}  // namespace orbitrove::testing
