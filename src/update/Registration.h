#pragma once
// Tells SkyMap Pro of the catalogues a run put in place: which version key receives them, and
// the one value each catalogue's registration writes there.
#include <string>

#include "ports/Dialogs.h"
#include "settings/Stores.h"
#include "update/Target.h"
#include "update/UpdaterSettings.h"

namespace orbitrove::update {

struct RegistrationKey {
    std::string version;     // SkyMap Pro's version key registered into; empty: none
    bool bySetting = false;  // named by kSkymapKeyValue rather than found
    std::string passedOver;  // a higher version key without its AltAzGrid key, not chosen
};

// The key kSkymapKeyValue names, which must exist and be registrable, or else the registrable
// version key with the highest number. Throws SettingsError for a named key that does not
// exist or is not registrable, and when SkyMap Pro's settings cannot be read.
RegistrationKey ChooseRegistrationKey(const UpdaterSettings& settings);

// Registers each catalogue as it is put in place, and no other: SkyMap Pro is never pointed at
// a file that is not there (the download folder may have changed since the other catalogues
// were fetched).
class HostRegistration {
public:
    HostRegistration(const settings::StoreLocations& locations, RegistrationKey key, ports::Dialogs& dialogs);

    // Writes the target's path below the key. Without SkyMap Pro the applet's warning goes to
    // the dialogs once and nothing is written; throws when the key cannot take the path.
    void operator()(const Target& target);

private:
    const settings::StoreLocations& locations_;
    RegistrationKey key_;
    ports::Dialogs& dialogs_;
    bool warned_ = false;
};

}  // namespace orbitrove::update
