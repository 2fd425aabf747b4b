#pragma once
// Which file a catalogue goes to and where it comes from, read from the applet's settings.
#include <optional>
#include <stdexcept>
#include <string>

#include "catalog/Catalogues.h"
#include "ports/Dialogs.h"
#include "settings/Stores.h"

namespace orbitrove::update {

// A setting the updater cannot work with (no download directory, an unreadable store).
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Target {
    catalog::Kind kind;
    std::string name;      // "comet", "satellite", "asteroid"
    std::string fileName;  // "comet.cat", ..., the asteroid form's file
    std::string directory;
    std::string path;
    std::string url;  // the configured source, or the table's default when none is set
    catalog::Packing packing;
    std::optional<catalog::AsteroidForm> form;  // for the asteroid kind
    std::string downloadDirectory;               // the applet's, for the host registration
};

// Reads the download directory, the source setting and, for asteroids, the chosen form and
// SkyMap Pro's Data directory (whose messages go to dialogs). Throws SettingsError.
Target ResolveTarget(const settings::StoreLocations& locations, catalog::Kind kind, ports::Dialogs& dialogs);

}  // namespace orbitrove::update
