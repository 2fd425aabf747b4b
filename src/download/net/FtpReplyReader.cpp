#include "download/net/FtpReplyReader.h"

#include "download/net/NetErrors.h"
#include "text/Digits.h"

namespace orbitrove::download::net {

std::optional<FtpReply> FtpReplyReader::next() {
    std::size_t position = 0;
    std::optional<FtpReply> reply;
    std::string code;
    for (;;) {
        const std::size_t end = inbox_.find('\n', position);
        if (end == std::string::npos) {
            if (inbox_.size() > kReplyLimit)
                throw FtpError("Reply too long");
            return std::nullopt;
        }
        std::string line = inbox_.substr(position, end - position);
        position = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!reply) {
            if (line.empty())
                continue;
            const bool wellFormed = line.size() >= 3 && text::AllDigits(std::string_view(line).substr(0, 3)) &&
                                    (line.size() == 3 || line[3] == ' ' || line[3] == '-');
            if (!wellFormed)
                throw FtpError("Malformed reply: " + line.substr(0, 200));
            code = line.substr(0, 3);
            reply = FtpReply{std::stoi(code), line};
            if (line.size() == 3 || line[3] == ' ')
                break;
        } else if (line.size() >= 3 && line.compare(0, 3, code) == 0 && (line.size() == 3 || line[3] == ' ')) {
            reply->lastLine = line;
            break;
        }
    }
    // Refused whole as well as in pieces: otherwise whether a long reply passes would depend on
    // how the network happened to cut it.
    if (position > kReplyLimit)
        throw FtpError("Reply too long");
    inbox_.erase(0, position);
    return reply;
}

}  // namespace orbitrove::download::net
