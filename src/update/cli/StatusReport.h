#pragma once
// The --status table's rows: each catalogue's file as it is on disk and what the updater's
// state says of it.
#include "schedule/Policy.h"
#include "schedule/StatusTable.h"
#include "update/Target.h"

namespace orbitrove::update::cli {

// Throws what LoadSourceState throws for an unreadable store.
schedule::StatusRow StatusOf(const settings::StoreLocations& locations, const Target& target,
                             const schedule::PolicySettings& policy, schedule::TimePoint now);

}  // namespace orbitrove::update::cli
