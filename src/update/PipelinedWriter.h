#pragma once
// A body writer run on a thread of its own: the transfer copies what arrives into one of a few
// buffers and goes on receiving while this thread hands the full ones to the inner writer
// (inflating a gzip body, the size cap, the staging file's writes). On two cores the transfer pays
// only for the copy. Memory stays at those few buffers whatever the file's size: the transfer
// waits when all of them are in flight.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "update/BodyWriter.h"

namespace orbitrove::update {

class PipelinedWriter : public BodyWriter {
public:
    static constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
    static constexpr std::size_t kBuffers = 4;

    explicit PipelinedWriter(BodyWriter& inner, std::size_t bufferBytes = kBufferBytes,
                             std::size_t buffers = kBuffers);
    // Without finish (a failed or unwanted transfer): what is queued is dropped, the piece the
    // inner writer is on is completed, and the thread ends.
    ~PipelinedWriter() override;
    PipelinedWriter(const PipelinedWriter&) = delete;
    PipelinedWriter& operator=(const PipelinedWriter&) = delete;

    // Throws what the inner writer threw for an earlier piece (its own type: fs::FileError,
    // UnpackError, CheckFailed), so the transfer ends at its next piece after a failure.
    void write(const char* data, std::size_t size) override;
    // Hands over the rest, waits until the inner writer has taken every byte, then finishes it
    // on this thread. Throws what the inner writer threw.
    void finish() override;

private:
    // Queues the filled buffer; with another, waits for a free one to fill next.
    void handOver(bool another);
    void rethrowFailure();
    void run();

    BodyWriter& inner_;
    const std::size_t bufferBytes_;
    const std::size_t buffers_;
    std::string filling_;  // the transfer's buffer, not yet handed over

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queued_;
    std::vector<std::string> spare_;  // emptied by the thread, for the transfer to fill again
    std::size_t inUse_ = 0;           // buffers made so far (at most buffers_)
    bool ended_ = false;              // finish or the destructor: no more pieces come
    std::exception_ptr failure_;
    std::atomic<bool> failed_{false};  // read at every write without the lock
    std::thread thread_;
};

}  // namespace orbitrove::update
