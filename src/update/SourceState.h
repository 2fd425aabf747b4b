#pragma once
// What the updater remembers per catalogue between runs, in Orbitrove's own settings store
// below kUpdaterKey\<kind>, where orbitrove-reg query shows it. Times are stored as UTC
// ISO 8601 text and numbers as decimal text (byte counts pass a DWORD's range).
#include <string>
#include <string_view>

#include "schedule/Policy.h"
#include "settings/Stores.h"

namespace orbitrove::update {

inline constexpr std::string_view kUpdaterKey = "Software\\Vantrell\\Orbitrove\\Updater";

// The record the policy reads, with the updater's fields: one form from load to save.
using SourceState = schedule::SourceRecord;

// An empty state for a kind never run, or whose key was removed. A value of the wrong type or
// one that does not parse is taken as absent, and a line saying so goes to notes when given:
// a damaged value must never block its catalogue. Throws on an unreadable store.
SourceState LoadSourceState(const settings::StoreLocations& locations, std::string_view kindName,
                            std::string* notes = nullptr);
// Writes every field; throws on a store that cannot be written.
void SaveSourceState(const settings::StoreLocations& locations, std::string_view kindName, const SourceState& state);

}  // namespace orbitrove::update
