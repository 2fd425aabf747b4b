#pragma once
// Which file a catalogue goes to and where it comes from, from the updater's settings.
#include <optional>
#include <string>

#include "catalog/Catalogues.h"
#include "ports/Dialogs.h"
#include "update/UpdaterSettings.h"

namespace orbitrove::update {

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

// The kind's file and source from settings; for a form kept in SkyMap Pro's Data directory,
// that directory is asked of the host (its messages go to dialogs). Throws SettingsError for
// a download directory that is not set or does not exist.
Target ResolveTarget(const UpdaterSettings& settings, catalog::Kind kind, ports::Dialogs& dialogs);

}  // namespace orbitrove::update
