// What the HTTP reply reader allocates while a server drips its reply a few bytes at a time. In a
// binary of its own, since it counts every allocation of the process.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "HttpReplyFeed.h"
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
// GCC takes free() in a replaced operator delete for a mismatch with operator new; here operator
// new is this file's own, which mallocs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace {

using orbitrove::download::net::HttpReplyReader;

TEST(HttpReplyReader, AllocatesOnceForAReplyThatDrips) {
    const std::string header = "HTTP/1.1 200 OK\r\nX-Padding: " + std::string(8000, 'p') + "\r\n";
    const std::string chunked = header + "Transfer-Encoding: chunked\r\n\r\n5;" + std::string(4000, 'e') +
                                "\r\nhello\r\n0\r\n\r\n";
    for (std::size_t piece : {1u, 3u}) {
        const std::size_t before = allocatedBytes;
        EXPECT_EQ(orbitrove::testing::FeedHttpReply(chunked, piece).body, "hello");
        // The buffer's bound once, and room for the parsed header; not a buffer for every read.
        EXPECT_LT(allocatedBytes - before, 2 * HttpReplyReader::kBufferLimit) << "pieces of " << piece;
    }
}

}  // namespace
