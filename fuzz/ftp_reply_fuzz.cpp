// The FTP reply reader on any bytes, read whole and in two pieces split at a point the input
// chooses: the replies and whether the reader gives up must not depend on where the network cut
// the bytes. Every reply it returns is one a client may trust: three digits, then a blank or the
// end, and the code is those digits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "StretchedStream.h"
#include "download/net/FtpReplyReader.h"
#include "download/net/NetErrors.h"

using namespace orbitrove::download::net;
using orbitrove::fuzz::Require;

namespace {

struct Replies {
    std::vector<FtpReply> read;
    bool failed = false;
};

// Takes every whole reply there is; after a failure the control connection is dropped.
void Drain(FtpReplyReader& reader, Replies& replies) {
    if (replies.failed)
        return;
    try {
        while (auto reply = reader.next())
            replies.read.push_back(std::move(*reply));
    } catch (const FtpError&) {
        replies.failed = true;
    }
}

Replies ReadInPieces(std::string_view stream, std::size_t split) {
    FtpReplyReader reader;
    Replies replies;
    reader.append(stream.substr(0, split));
    Drain(reader, replies);
    if (!replies.failed) {
        reader.append(stream.substr(split));
        Drain(reader, replies);
    }
    return replies;
}

void CheckReply(const FtpReply& reply) {
    const std::string& line = reply.lastLine;
    Require(line.size() >= 3, "a final line holds a code");
    for (std::size_t i = 0; i < 3; ++i)
        Require(line[i] >= '0' && line[i] <= '9', "the code is three digits");
    Require(line.size() == 3 || line[3] == ' ', "the final line has a blank after its code");
    Require(reply.code == std::stoi(line.substr(0, 3)), "the code is the one on the final line");
    Require(line.find('\n') == std::string::npos, "one line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < orbitrove::fuzz::kStretchHeader + 1)
        return 0;
    const std::string stream = orbitrove::fuzz::StretchedStream(data + 1, size - 1, FtpReplyReader::kReplyLimit / 128);
    const std::size_t split = stream.size() * data[0] / 255;

    const Replies whole = ReadInPieces(stream, stream.size());
    const Replies pieces = ReadInPieces(stream, split);
    for (const FtpReply& reply : whole.read)
        CheckReply(reply);
    Require(whole.failed == pieces.failed, "the reader gives up whatever the cut");
    Require(whole.read.size() == pieces.read.size(), "as many replies whatever the cut");
    for (std::size_t i = 0; i < whole.read.size(); ++i) {
        Require(whole.read[i].code == pieces.read[i].code, "the same codes whatever the cut");
        Require(whole.read[i].lastLine == pieces.read[i].lastLine, "the same lines whatever the cut");
    }
    return 0;
}
