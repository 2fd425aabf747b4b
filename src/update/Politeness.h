#pragma once
// The scheduling policy applied to the updater's own state: what the policy needs from a
// source's state, its catalogue's place and a transfer.
#include <chrono>
#include <string_view>

#include "schedule/Policy.h"
#include "settings/Stores.h"
#include "update/SourceState.h"
#include "update/Target.h"
#include "update/Transfer.h"

namespace orbitrove::update {

// Whether to ask the source now. The minimum interval spaces the fetches of one file: a
// catalogue missing from a place it was never fetched into (the download folder changed since)
// is due at once. A hold still holds: it is the server's wish.
schedule::Decision DecideFetch(const SourceState& state, const Target& target, schedule::TimePoint now,
                               const schedule::PolicySettings& policy);

// What the policy needs to know of a transfer's last reply. An FTP transfer has no HTTP
// status: a complete one counts as a 200, a failed one as no reply.
schedule::Reply ReplyOf(const TransferResult& transfer);

}  // namespace orbitrove::update
