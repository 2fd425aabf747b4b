#include "update/PipelinedWriter.h"

#include <algorithm>
#include <utility>

namespace orbitrove::update {

PipelinedWriter::PipelinedWriter(BodyWriter& inner, std::size_t bufferBytes, std::size_t buffers)
    : inner_(inner), bufferBytes_(std::max<std::size_t>(bufferBytes, 1)), buffers_(std::max<std::size_t>(buffers, 1)) {
    filling_.reserve(bufferBytes_);
    inUse_ = 1;
    thread_ = std::thread([this] { run(); });
}

PipelinedWriter::~PipelinedWriter() {
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
        queued_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void PipelinedWriter::rethrowFailure() {
    std::lock_guard lock(mutex_);
    std::rethrow_exception(failure_);
}

void PipelinedWriter::write(const char* data, std::size_t size) {
    if (failed_.load(std::memory_order_acquire))
        rethrowFailure();
    while (size > 0) {
        const std::size_t take = std::min(size, bufferBytes_ - filling_.size());
        filling_.append(data, take);
        data += take;
        size -= take;
        if (filling_.size() == bufferBytes_)
            handOver(true);
    }
}

void PipelinedWriter::handOver(bool another) {
    std::unique_lock lock(mutex_);
    if (failure_)
        std::rethrow_exception(failure_);
    queued_.push_back(std::move(filling_));
    changed_.notify_all();
    filling_ = std::string();
    if (!another)
        return;
    // Every buffer in flight: the transfer waits here, so memory does not grow with the file.
    changed_.wait(lock, [this] { return !spare_.empty() || inUse_ < buffers_ || failure_; });
    if (failure_)
        std::rethrow_exception(failure_);
    if (!spare_.empty()) {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
    } else {
        ++inUse_;
    }
    lock.unlock();
    filling_.reserve(bufferBytes_);
}

void PipelinedWriter::finish() {
    if (failed_.load(std::memory_order_acquire))
        rethrowFailure();
    if (!filling_.empty())
        handOver(false);
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
    thread_.join();  // the thread leaves once every piece is written or one failed
    if (failure_)
        std::rethrow_exception(failure_);
    inner_.finish();
}

void PipelinedWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !queued_.empty() || ended_; });
        if (queued_.empty())
            return;
        std::string piece = std::move(queued_.front());
        queued_.pop_front();
        lock.unlock();
        std::exception_ptr failure;
        try {
            inner_.write(piece.data(), piece.size());
        } catch (...) {
            failure = std::current_exception();
        }
        piece.clear();
        lock.lock();
        spare_.push_back(std::move(piece));
        if (failure) {
            // The rest is not written: the transfer stops at its next piece.
            failure_ = failure;
            failed_.store(true, std::memory_order_release);
            queued_.clear();
            lock.unlock();
            changed_.notify_all();
            return;
        }
        lock.unlock();
        changed_.notify_all();
        lock.lock();
    }
}

}  // namespace orbitrove::update
