#pragma once
// The FTP control connection's replies, cut out of the bytes as they arrive. "NNN-" opens a
// multi-line reply that ends with a line starting "NNN "; what follows a final line stays for
// the next reply, so a 150 and a 226 that arrive in one read are both seen.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orbitrove::download::net {

struct FtpReply {
    int code = 0;
    std::string lastLine;  // the final line, code included, without its line break
};

class FtpReplyReader {
public:
    // A reply that grows past this without ending is not an FTP server talking.
    static constexpr std::size_t kReplyLimit = 64 * 1024;

    // What arrived on the control connection.
    void append(std::string_view bytes) { inbox_.append(bytes); }
    // One whole reply from what has arrived, or nothing yet. Throws FtpError for a malformed
    // first line and for a reply past kReplyLimit.
    std::optional<FtpReply> next();
    void clear() { inbox_.clear(); }

private:
    std::string inbox_;
};

}  // namespace orbitrove::download::net
