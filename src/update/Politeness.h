#pragma once
// The scheduling policy applied to the updater's own state: what the policy needs from a
// source's state and a transfer, and the setting of the minimum interval.
#include <chrono>
#include <string_view>

#include "schedule/Policy.h"
#include "settings/Stores.h"
#include "update/SourceState.h"
#include "update/Transfer.h"

namespace orbitrove::update {

// A DWORD below kUpdaterKey: minutes between two fetches of one source. Absent: two hours.
inline constexpr std::string_view kMinimumIntervalValue = "MinimumIntervalMinutes";

// Reads kMinimumIntervalValue; throws SettingsError for a value that is not a DWORD of 0 or more.
std::chrono::minutes MinimumIntervalSetting(const settings::StoreLocations& locations);

// What the policy needs to know of a transfer's last reply. An FTP transfer has no HTTP
// status: a complete one counts as a 200, a failed one as no reply.
schedule::Reply ReplyOf(const TransferResult& transfer);

}  // namespace orbitrove::update
