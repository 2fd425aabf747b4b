// The writer thread must see exactly the transfer's bytes in order, and its failure must end
// the transfer at the next piece, also while the transfer waits for a buffer.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>

#include "fs/Files.h"
#include "update/PipelinedWriter.h"

namespace orbitrove::update {
namespace pipelined_writer_test {

class RecordingWriter : public BodyWriter {
public:
    void write(const char* data, std::size_t size) override { seen.append(data, size); }
    void finish() override { ++finished; }
    std::string seen;
    int finished = 0;
};

TEST(PipelinedWriter, HandsOnEveryByteInOrderWhateverThePieces) {
    std::string sent;
    for (std::size_t i = 0; sent.size() < 100000; ++i)
        sent += std::to_string(i) + '\n';
    struct Case {
        std::size_t piece, bufferBytes, buffers;
    };
    // Pieces smaller, larger and the same as the buffers; one buffer only (no overlap at all).
    for (const Case c : {Case{7, 64, 4}, Case{1000, 64, 2}, Case{4096, 4096, 3}, Case{16384, 1u << 20, 4},
                         Case{333, 100, 1}}) {
        RecordingWriter inner;
        {
            PipelinedWriter pipeline(inner, c.bufferBytes, c.buffers);
            for (std::size_t at = 0; at < sent.size(); at += c.piece)
                pipeline.write(sent.data() + at, std::min(c.piece, sent.size() - at));
            pipeline.finish();
        }
        EXPECT_TRUE(inner.seen == sent) << "pieces of " << c.piece << ", buffers of " << c.bufferBytes;
        EXPECT_EQ(inner.finished, 1);
    }
}

// Fails at its failAt-th piece once let go: a disk that fills up while every buffer is queued.
class FailingWriter : public BodyWriter {
public:
    explicit FailingWriter(int failAt) : failAt_(failAt) {}
    void write(const char*, std::size_t) override {
        std::unique_lock lock(mutex_);
        ++pieces;
        entered_.notify_all();
        released_.wait(lock, [this] { return let_; });
        if (pieces == failAt_)
            throw fs::FileError("Write error on file x: No space left on device");
    }
    void finish() override { ++finished; }
    void waitForPiece() {
        std::unique_lock lock(mutex_);
        entered_.wait(lock, [this] { return pieces > 0; });
    }
    void letGo() {
        std::lock_guard lock(mutex_);
        let_ = true;
        released_.notify_all();
    }
    int pieces = 0;
    int finished = 0;

private:
    const int failAt_;
    std::mutex mutex_;
    std::condition_variable entered_, released_;
    bool let_ = false;
};

TEST(PipelinedWriter, AFailureEndsTheTransferAtItsNextPieceKeepingItsType) {
    constexpr std::size_t kBuffer = 16, kBuffers = 3;
    for (const bool failFirst : {true, false}) {
        FailingWriter inner(failFirst ? 1 : 2);
        PipelinedWriter pipeline(inner, kBuffer, kBuffers);
        // The transfer fills every buffer and then waits for one while the first piece is held.
        std::atomic<int> written{0};
        auto transfer = std::async(std::launch::async, [&] {
            const std::string piece(kBuffer, 'x');
            for (int i = 0; i < 1000; ++i) {
                pipeline.write(piece.data(), piece.size());
                ++written;
            }
            pipeline.finish();
        });
        inner.waitForPiece();
        inner.letGo();
        EXPECT_THROW(transfer.get(), fs::FileError) << (failFirst ? "first piece" : "second piece");
        EXPECT_LT(written.load(), 1000);
        // Nothing after the failed piece reaches the inner writer, and it is not finished.
        EXPECT_EQ(inner.pieces, failFirst ? 1 : 2);
        EXPECT_EQ(inner.finished, 0);
        EXPECT_THROW(pipeline.finish(), fs::FileError) << "finish reports it too";
    }
}

TEST(PipelinedWriter, AnAbandonedTransferDropsWhatIsQueued) {
    FailingWriter inner(0);  // never fails
    {
        PipelinedWriter pipeline(inner, 16, 4);
        const std::string piece(16 * 3, 'y');
        pipeline.write(piece.data(), piece.size());  // three buffers: one held, two queued
        inner.waitForPiece();
        inner.letGo();
    }  // a failed transfer never calls finish: leaving the scope must not hang nor write on
    EXPECT_LE(inner.pieces, 3);
    EXPECT_EQ(inner.finished, 0);
}

}  // namespace pipelined_writer_test
}  // namespace orbitrove::update
