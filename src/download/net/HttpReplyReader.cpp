#include "download/net/HttpReplyReader.h"

#include <algorithm>

#include <boost/beast/http/error.hpp>

#include "download/net/NetErrors.h"

namespace orbitrove::download::net {

namespace http = boost::beast::http;
using boost::system::error_code;

namespace {

[[noreturn]] void FailReading(const error_code& ec) {
    if (ec == http::error::end_of_stream || ec == http::error::partial_message)
        throw HttpProtocolError("the connection was closed before the reply was complete");
    if (ec == http::error::body_limit)
        throw HttpProtocolError("the reply body is larger than allowed");
    throw HttpProtocolError("the reply cannot be read: " + ec.message());
}

}  // namespace

HttpReplyReader::HttpReplyReader(std::uint64_t bodyLimit) : bodyLimit_(bodyLimit) {
    // The whole bound at once: grown on demand, the buffer would be reallocated and copied on
    // every read while a header or a chunk line arrives in small pieces.
    buffer_.reserve(kBufferLimit);
    newParser();
}

void HttpReplyReader::newParser() {
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(bodyLimit_);
}

std::string HttpReplyReader::reason() const { return std::string(parser_->get().reason()); }

bool HttpReplyReader::hasLocation() const {
    const auto& reply = parser_->get();
    return reply.find(http::field::location) != reply.end();
}

boost::asio::mutable_buffer HttpReplyReader::readSpace() {
    const std::size_t room = buffer_.max_size() - buffer_.size();
    if (room == 0)
        throw HttpProtocolError("the reply cannot be read: a line of it does not end");
    return buffer_.prepare(std::min(room, kReadSize));
}

HttpReplyReader::Step HttpReplyReader::next() {
    lastBlock_ = 0;
    if (pendingFailure_)
        FailReading(*pendingFailure_);
    return headerDone_ ? readBody() : readHeader();
}

HttpReplyReader::Step HttpReplyReader::readHeader() {
    for (;;) {
        error_code ec = http::error::need_more;
        if (buffer_.size() > 0)
            buffer_.consume(parser_->put(buffer_.data(), ec));
        if (ec && ec != http::error::need_more)
            FailReading(ec);
        if (parser_->is_header_done()) {
            const int status = parser_->get().result_int();
            // An informational reply (100 Continue, 103 Early Hints) has no body and comes before
            // the final one; 101 would switch protocols, which a GET never asks for.
            if (status / 100 == 1 && status != 101) {
                if (++informational_ > kInformationalLimit)
                    throw HttpProtocolError("the server sends only informational replies");
                newParser();
                continue;
            }
            headerDone_ = true;
            parser_->eager(true);
            return Step::Header;
        }
        if (!endOfStream_)
            return Step::NeedBytes;
        if (!parser_->got_some())
            FailReading(http::error::end_of_stream);
        parser_->put_eof(ec);
        FailReading(ec ? ec : http::error::partial_message);
    }
}

// One block of the body at most per step, so that every block is one progress event. need_buffer
// (the block is full) is no failure; an end of stream is told to the parser as Beast's own reads do.
HttpReplyReader::Step HttpReplyReader::readBody() {
    for (;;) {
        if (parser_->is_done())
            return Step::Done;
        auto& body = parser_->get().body();
        body.data = block_;
        body.size = sizeof block_;
        error_code ec = http::error::need_more;
        if (buffer_.size() > 0)
            buffer_.consume(parser_->put(buffer_.data(), ec));
        if (ec == http::error::need_more && endOfStream_ && !eofGiven_) {
            eofGiven_ = true;
            parser_->put_eof(ec);
        }
        lastBlock_ = sizeof block_ - body.size;
        const bool failed = ec && ec != http::error::need_more && ec != http::error::need_buffer;
        if (lastBlock_ > 0) {
            received_ += lastBlock_;
            if (failed)
                pendingFailure_ = ec;  // the bytes that came first still count
            return Step::Block;
        }
        if (failed)
            FailReading(ec);
        if (parser_->is_done())
            return Step::Done;
        if (ec == http::error::need_more) {
            if (eofGiven_)
                FailReading(http::error::partial_message);
            return Step::NeedBytes;
        }
    }
}

}  // namespace orbitrove::download::net
