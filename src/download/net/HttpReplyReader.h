#pragma once
// Reads one HTTP/1.1 reply out of the bytes a stream delivers, on Boost.Beast's parser: the
// header (skipping informational 1xx replies), then the body in blocks, whatever its framing.
// The body is handed out block by block and never gathered here.
// The bytes waiting to be parsed are held in a buffer of bounded size, so a line that never
// ends (a chunk extension, a trailer, a chunk size of endless zeros) fails instead of growing.
// The reader does no input itself: its caller reads into readSpace() and commits.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/parser.hpp>

namespace orbitrove::download::net {

class HttpReplyReader {
public:
    // One progress event per block of at most this many bytes.
    static constexpr std::size_t kBlockSize = 8192;
    // Bytes asked of the stream per read: fewer system calls per megabyte, each a cost of its own.
    static constexpr std::size_t kReadSize = 256 * 1024;
    // Beast's default of 8 KiB turns away replies with long cookie or policy headers.
    static constexpr std::uint32_t kHeaderLimit = 64 * 1024;
    // The most unparsed bytes held: a whole header, or a read's worth beside a partial line.
    static constexpr std::size_t kBufferLimit = kHeaderLimit + kReadSize;
    // Informational replies skipped before the final one; a server that sends only those is not answering.
    static constexpr int kInformationalLimit = 16;

    enum class Step {
        NeedBytes,  // read from the stream into readSpace(), then commit() or endOfStream()
        Header,     // the final reply's header is complete
        Block,      // lastBlock() bytes of the body arrived
        Done,       // the reply is complete
    };

    explicit HttpReplyReader(std::uint64_t bodyLimit);

    // Parses what is buffered. Throws HttpProtocolError for a malformed reply, a header or body
    // over its limit, or a stream that ended before the reply did.
    Step next();
    // Room for the next read; throws HttpProtocolError when the buffer is full and nothing of it
    // can be parsed.
    boost::asio::mutable_buffer readSpace();
    void commit(std::size_t bytes) { buffer_.commit(bytes); }
    void endOfStream() { endOfStream_ = true; }

    // After Header.
    int status() const { return parser_->get().result_int(); }
    std::string reason() const;
    bool hasLocation() const;
    std::optional<std::uint64_t> contentLength() const {
        const auto declared = parser_->content_length();
        return declared ? std::optional<std::uint64_t>(*declared) : std::nullopt;
    }

    std::size_t lastBlock() const { return lastBlock_; }
    // The block's bytes stay valid until the next call of next(); the reader keeps no body, its
    // caller decides where the bytes go.
    std::string_view lastBlockData() const { return {block_, lastBlock_}; }
    std::uint64_t received() const { return received_; }

private:
    using Parser = boost::beast::http::response_parser<boost::beast::http::buffer_body>;
    void newParser();
    Step readHeader();
    Step readBody();

    std::uint64_t bodyLimit_;
    boost::beast::flat_buffer buffer_{kBufferLimit};
    std::optional<Parser> parser_;
    int informational_ = 0;
    bool headerDone_ = false;
    bool endOfStream_ = false;
    bool eofGiven_ = false;
    std::optional<boost::system::error_code> pendingFailure_;
    char block_[kBlockSize];
    std::size_t lastBlock_ = 0;
    std::uint64_t received_ = 0;
};

}  // namespace orbitrove::download::net
