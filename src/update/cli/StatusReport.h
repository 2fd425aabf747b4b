#pragma once
// The --status table's rows: each catalogue's file as it is on disk and what the updater's
// state says of it; and the line saying where the catalogues are registered.
#include <string>

#include "schedule/Policy.h"
#include "schedule/StatusTable.h"
#include "update/Registration.h"
#include "update/Target.h"

namespace orbitrove::update::cli {

// Throws what LoadSourceState throws for an unreadable store.
schedule::StatusRow StatusOf(const settings::StoreLocations& locations, const Target& target,
                             const schedule::PolicySettings& policy, schedule::TimePoint now);

// "Registers into HKCU\...\SkyMap Pro v11", followed by "(chosen by the setting SkyMapKey)"
// when the setting named the key, or a line saying why no key takes the paths; ends in "\n".
std::string RegistrationLine(const RegistrationKey& key);

}  // namespace orbitrove::update::cli
