#pragma once
// What the updater remembers per catalogue between runs, in Orbitrove's own settings store
// below kUpdaterKey\<kind>, where orbitrove-reg query shows it. Times are stored as UTC
// ISO 8601 text and numbers as decimal text (byte counts pass a DWORD's range).
#include <string>
#include <string_view>

#include "schedule/Policy.h"
#include "settings/Stores.h"
#include "update/UpdaterSettings.h"

namespace orbitrove::update {

// The record the policy reads, with the updater's fields: one form from load to save.
using SourceState = schedule::SourceRecord;

// An empty state for a kind never run, or whose key was removed. A value of the wrong type or
// one that does not parse is taken as absent, and a line saying so goes to notes when given:
// a damaged value must never block its catalogue. Throws on an unreadable store.
SourceState LoadSourceState(const settings::StoreLocations& locations, std::string_view kindName,
                            std::string* notes = nullptr);
// Writes every field, text as valid UTF-8 whatever bytes a server sent (a byte that is not
// becomes U+FFFD), so that a store that keeps text as UTF-16 takes it; throws on a store that
// cannot be written.
void SaveSourceState(const settings::StoreLocations& locations, std::string_view kindName, const SourceState& state);

}  // namespace orbitrove::update
