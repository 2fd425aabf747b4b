// The two reply readers on their own, fed bytes as a stream would deliver them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HttpReplyFeed.h"
#include "ScriptedHttpServer.h"
#include "download/net/FtpReplyReader.h"
#include "download/net/HttpReplyReader.h"
#include "download/net/NetErrors.h"

namespace reply_readers_test {

using orbitrove::download::net::FtpError;
using orbitrove::download::net::FtpReplyReader;
using orbitrove::download::net::HttpProtocolError;
using orbitrove::download::net::HttpReplyReader;

// Every reply that the bytes hold, fed in pieces of the given size.
std::vector<std::string> FtpReplies(const std::string& bytes, std::size_t piece) {
    FtpReplyReader reader;
    std::vector<std::string> replies;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        reader.append(std::string_view(bytes).substr(at, piece));
        while (auto reply = reader.next())
            replies.push_back(std::to_string(reply->code) + "|" + reply->lastLine);
    }
    return replies;
}

TEST(FtpReplyReader, CutsRepliesWhereverTheReadsEnd) {
    const std::string bytes =
        "220-Welcome\r\n220-  230 is not the end\r\n220 Ready\r\n150 Opening\r\n226 Done\r\n213 5\n";
    const std::vector<std::string> expected = {"220|220 Ready", "150|150 Opening", "226|226 Done", "213|213 5"};
    for (std::size_t piece : {1u, 7u, 1000u})
        EXPECT_EQ(FtpReplies(bytes, piece), expected) << piece;
}

TEST(FtpReplyReader, RefusesWhatNoServerSends) {
    EXPECT_THROW(FtpReplies("hello\r\n", 100), FtpError);
    EXPECT_THROW(FtpReplies("22 short\r\n", 100), FtpError);
    EXPECT_THROW(FtpReplies(std::string(FtpReplyReader::kReplyLimit + 10, '2'), 4096), FtpError);
    // A multi-line reply that never ends grows past the limit too.
    std::string endless = "220-start\r\n";
    while (endless.size() <= FtpReplyReader::kReplyLimit + 100)
        endless += "more text\r\n";
    EXPECT_THROW(FtpReplies(endless, 4096), FtpError);
    // The same long reply fails when it arrives whole in one read.
    endless += "220 end\r\n";
    EXPECT_THROW(FtpReplies(endless, 4096), FtpError);
    EXPECT_THROW(FtpReplies(endless, endless.size()), FtpError);
    EXPECT_THROW(FtpReplies("220 " + std::string(FtpReplyReader::kReplyLimit, 'x') + "\r\n", 1 << 20), FtpError);
}

// The body of one reply fed in pieces of the given size; "" plus the error text when it fails.
std::string HttpBody(const std::string& bytes, std::size_t piece, std::uint64_t limit = 1 << 20) {
    try {
        const auto reply = orbitrove::testing::FeedHttpReply(bytes, piece, limit);
        return std::to_string(reply.status) + ":" + reply.body;
    } catch (const HttpProtocolError& error) {
        return std::string("error: ") + error.what();
    }
}

TEST(HttpReplyReader, ReadsEveryFramingInAnyPieces) {
    using orbitrove::testing::ChunkedResponse;
    using orbitrove::testing::HttpResponse;
    const std::string body = orbitrove::testing::SampleBody(30000);
    const std::string replies[] = {
        HttpResponse(200, "OK", body),
        ChunkedResponse(200, "OK", body, 777),
        "HTTP/1.1 200 OK\r\n\r\n" + body,  // ends with the connection
        "HTTP/1.1 100 Continue\r\n\r\n" + HttpResponse(200, "OK", body),
    };
    for (const std::string& reply : replies)
        for (std::size_t piece : {1u, 100u, 1u << 20})
            EXPECT_EQ(HttpBody(reply, piece), "200:" + body) << reply.substr(0, 40) << " in pieces of " << piece;
}

TEST(HttpReplyReader, FailsOnCutAndOversizedReplies) {
    const std::string cases[] = {
        "",
        "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort",
        "HTTP/1.1 200 OK\r\nContent-Length: 2000000\r\n\r\n",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;" + std::string(HttpReplyReader::kBufferLimit, 'x'),
        "not http at all\r\n\r\n",
    };
    for (const std::string& reply : cases)
        EXPECT_EQ(HttpBody(reply, 4096).rfind("error: ", 0), 0u) << reply.substr(0, 60);
}

}  // namespace reply_readers_test
