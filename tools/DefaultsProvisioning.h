#pragma once
// First start of an installed applet: the default settings that an install ships are imported
// (values already present kept), so that no script has to run before the applet.
#include <filesystem>
#include <iosfwd>

#include "settings/Stores.h"

namespace orbitrove::regtool {

// The defaults file of an install whose programs are in programDir:
// <prefix>/bin -> <prefix>/share/orbitrove/orbitrove-defaults.reg.
std::filesystem::path InstalledDefaultsFile(const std::filesystem::path& programDir);

enum class Provisioning {
    NoDefaultsFile,  // not an install (a build tree): nothing to do
    Complete,        // every value the file sets is present already; nothing was written
    Imported,        // the missing values were imported
    Failed,          // the file or the store could not be used; the reason went to err
};

// Imports `file` like "orbitrove-reg import FILE /keep" when any value it sets is missing from the
// stores, so that a complete (or read-only) store is never written. Never throws.
Provisioning ProvisionMissingDefaults(const std::filesystem::path& file, std::ostream& err,
                                      const settings::StoreLocations& locations);

}  // namespace orbitrove::regtool
