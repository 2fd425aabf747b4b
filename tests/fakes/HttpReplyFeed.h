#pragma once
// Drives an HttpReplyReader as the client does: bytes go into the reader's own read space in
// pieces of a chosen size, as a stream would deliver them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "download/net/HttpReplyReader.h"

namespace orbitrove::testing {

struct FedReply {
    int status = 0;
    std::string body;  // gathered from the reader's blocks
};

// The reader's errors escape.
inline FedReply FeedHttpReply(const std::string& bytes, std::size_t piece, std::uint64_t limit = 1 << 20) {
    using download::net::HttpReplyReader;
    HttpReplyReader reader(limit);
    std::size_t at = 0;
    FedReply reply;
    for (;;) {
        switch (reader.next()) {
        case HttpReplyReader::Step::NeedBytes: {
            if (at == bytes.size()) {
                reader.endOfStream();
                break;
            }
            auto space = reader.readSpace();
            const std::size_t n = std::min({piece, space.size(), bytes.size() - at});
            std::memcpy(space.data(), bytes.data() + at, n);
            reader.commit(n);
            at += n;
            break;
        }
        case HttpReplyReader::Step::Header:
            break;
        case HttpReplyReader::Step::Block:
            reply.body += reader.lastBlockData();
            break;
        case HttpReplyReader::Step::Done:
            reply.status = static_cast<int>(reader.status());
            return reply;
        }
    }
}

}  // namespace orbitrove::testing
