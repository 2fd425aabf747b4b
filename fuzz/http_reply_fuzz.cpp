// The HTTP reply reader on any bytes from a fake stream, read in pieces of a size the input
// chooses and in reads as large as the reader allows. Whatever the bytes, it only ever fails with
// HttpProtocolError, it never asks for room past its bound (a line that never ends must fail, not
// grow), the body never passes its limit, and the reply read does not depend on the read sizes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "StretchedStream.h"
#include "download/net/HttpReplyReader.h"
#include "download/net/NetErrors.h"

using namespace orbitrove::download::net;
using orbitrove::fuzz::Require;

namespace {

struct Reply {
    bool failed = false;
    int status = 0;
    std::string body;
};

Reply Read(std::string_view stream, std::size_t piece, std::uint64_t bodyLimit) {
    HttpReplyReader reader(bodyLimit);
    std::size_t at = 0;
    bool header = false;
    std::string body;
    try {
        for (;;) {
            const HttpReplyReader::Step step = reader.next();
            Require(reader.received() <= bodyLimit, "the body stays within its limit");
            Require(reader.lastBlock() <= HttpReplyReader::kBlockSize, "a block fits the block size");
            switch (step) {
            case HttpReplyReader::Step::NeedBytes: {
                if (at == stream.size()) {
                    reader.endOfStream();
                    break;
                }
                const auto space = reader.readSpace();
                Require(space.size() > 0 && space.size() <= HttpReplyReader::kReadSize, "room for a read, no more");
                const std::size_t n = std::min({piece, space.size(), stream.size() - at});
                std::memcpy(space.data(), stream.data() + at, n);
                reader.commit(n);
                at += n;
                break;
            }
            case HttpReplyReader::Step::Header: {
                Require(!header, "one final header");
                header = true;
                const int status = reader.status();
                Require(status / 100 != 1 || status == 101, "an informational reply is never the final one");
                break;
            }
            case HttpReplyReader::Step::Block:
                Require(header, "the body comes after the header");
                body += reader.lastBlockData();
                Require(body.size() <= bodyLimit, "the body stays within its limit");
                break;
            case HttpReplyReader::Step::Done: {
                Require(header, "a reply has a header");
                Reply reply{false, reader.status(), std::move(body)};
                Require(reply.body.size() <= bodyLimit, "the body stays within its limit");
                return reply;
            }
            }
        }
    } catch (const HttpProtocolError&) {
        return Reply{true, 0, {}};
    } catch (const std::length_error&) {
        // Beast's buffer refuses to grow past its maximum; the reader must fail before that.
        Require(false, "the buffer stays within its bound");
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < orbitrove::fuzz::kStretchHeader + 2)
        return 0;
    const std::size_t piece = std::size_t(1) << (data[0] % 19);
    const std::uint64_t bodyLimit = data[1] == 255 ? std::uint64_t(1) << 24 : std::uint64_t(data[1]) * 97;
    const std::string stream = orbitrove::fuzz::StretchedStream(data + 2, size - 2, HttpReplyReader::kBufferLimit / 128);

    const Reply small = Read(stream, piece, bodyLimit);
    const Reply large = Read(stream, HttpReplyReader::kReadSize, bodyLimit);
    Require(small.failed == large.failed, "the read sizes do not decide whether a reply is read");
    Require(small.status == large.status && small.body == large.body, "nor what it says");
    return 0;
}
