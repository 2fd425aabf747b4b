#include "update/BackgroundCheck.h"

#include <algorithm>
#include <utility>

namespace orbitrove::update {

namespace {
// Big enough that the hand-over costs little per byte; few enough in flight that memory
// stays small whatever the catalogue's size.
constexpr std::size_t kChunk = 1u << 20;
constexpr std::size_t kMaxQueued = 4;
}  // namespace

BackgroundCheck::BackgroundCheck(std::unique_ptr<ContentCheck> inner) : inner_(std::move(inner)) {
    filling_.reserve(kChunk);
    thread_ = std::thread([this] { run(); });
}

BackgroundCheck::~BackgroundCheck() {
    {
        std::lock_guard lock(mutex_);
        dropped_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void BackgroundCheck::feed(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t take = std::min(bytes.size(), kChunk - filling_.size());
        filling_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (filling_.size() == kChunk)
            handOver();
    }
}

void BackgroundCheck::take(std::string& piece) {
    if (!filling_.empty() || piece.size() < kChunk / 2)
        return feed(piece);
    filling_.swap(piece);  // piece gets the empty buffer that was filling
    handOver();
}

void BackgroundCheck::handOver() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queued_.size() < kMaxQueued || done_; });
    if (done_) {  // the check has failed: its verdict is kept, the bytes are not needed
        filling_.clear();
        return;
    }
    queued_.push_back(std::move(filling_));
    if (!spare_.empty()) {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
    } else {
        filling_ = std::string();
        filling_.reserve(kChunk);
    }
    lock.unlock();
    changed_.notify_all();
}

ValidationOutcome BackgroundCheck::finish() {
    if (!filling_.empty())
        handOver();
    std::unique_lock lock(mutex_);
    ended_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return done_; });
    if (failure_)
        std::rethrow_exception(failure_);
    return inner_->finish();
}

std::string BackgroundCheck::failure() const {
    if (!refused_.load(std::memory_order_acquire))
        return {};
    std::lock_guard lock(mutex_);
    return refusal_;
}

void BackgroundCheck::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !queued_.empty() || ended_ || dropped_; });
        if (dropped_ || failure_ || queued_.empty())
            break;
        std::string chunk = std::move(queued_.front());
        queued_.pop_front();
        lock.unlock();
        changed_.notify_all();
        std::string refusal;
        try {
            inner_->feed(chunk);
            refusal = inner_->failure();
        } catch (...) {
            lock.lock();
            failure_ = std::current_exception();
            break;
        }
        chunk.clear();
        lock.lock();
        spare_.push_back(std::move(chunk));
        if (!refusal.empty()) {  // the rest cannot change the verdict: stop feeding
            refusal_ = std::move(refusal);
            refused_.store(true, std::memory_order_release);
            break;
        }
    }
    done_ = true;
    lock.unlock();
    changed_.notify_all();
}

}  // namespace orbitrove::update
