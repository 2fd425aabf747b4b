// What the HTTP reply reader allocates while a server drips its reply a few bytes at a time. In a
// binary of its own, since it counts every allocation of the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "download/net/HttpReplyReader.h"

namespace {
std::atomic<std::size_t> allocatedBytes{0};
}  // namespace

void* operator new(std::size_t size) {
    allocatedBytes += size;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using orbitrove::download::net::HttpReplyReader;

// Reads the reply in pieces of the given size; the body, or "error".
std::string ReadInPieces(const std::string& bytes, std::size_t piece) {
    HttpReplyReader reader(1 << 20);
    std::size_t at = 0;
    std::string body;
    for (;;) {
        switch (reader.next()) {
        case HttpReplyReader::Step::NeedBytes: {
            if (at == bytes.size()) {
                reader.endOfStream();
                break;
            }
            const auto space = reader.readSpace();
            const std::size_t n = std::min({piece, space.size(), bytes.size() - at});
            std::memcpy(space.data(), bytes.data() + at, n);
            reader.commit(n);
            at += n;
            break;
        }
        case HttpReplyReader::Step::Header:
            break;
        case HttpReplyReader::Step::Block:
            body += reader.lastBlockData();
            break;
        case HttpReplyReader::Step::Done:
            return body;
        }
    }
}

TEST(HttpReplyReader, AllocatesOnceForAReplyThatDrips) {
    const std::string header = "HTTP/1.1 200 OK\r\nX-Padding: " + std::string(8000, 'p') + "\r\n";
    const std::string chunked = header + "Transfer-Encoding: chunked\r\n\r\n5;" + std::string(4000, 'e') +
                                "\r\nhello\r\n0\r\n\r\n";
    for (std::size_t piece : {1u, 3u}) {
        const std::size_t before = allocatedBytes;
        EXPECT_EQ(ReadInPieces(chunked, piece), "hello");
        // The buffer's bound once, and room for the parsed header; not a buffer for every read.
        EXPECT_LT(allocatedBytes - before, 2 * HttpReplyReader::kBufferLimit) << "pieces of " << piece;
    }
}

}  // namespace
