#include "update/Politeness.h"

#include "fs/Files.h"

namespace orbitrove::update {

schedule::Decision DecideFetch(const SourceState& state, const Target& target, schedule::TimePoint now,
                               const schedule::PolicySettings& policy) {
    schedule::PolicySettings settings = policy;
    if (state.file != target.path && !fs::RegularFileSize(target.path))
        settings.minimumInterval = std::chrono::seconds(0);
    return schedule::Decide(state, now, settings);
}

schedule::Reply ReplyOf(const TransferResult& transfer) {
    schedule::Reply reply;
    const bool http = transfer.finalUrl.rfind("http", 0) == 0;
    if (!http) {
        reply.status = transfer.status == TransferStatus::Complete ? 200 : 0;
        return reply;
    }
    reply.status = static_cast<int>(transfer.responseCode);
    reply.redirectLoop = transfer.redirectLoop;
    if (!transfer.retryAfter.empty())
        reply.retryAfter = transfer.retryAfter;
    return reply;
}

}  // namespace orbitrove::update
