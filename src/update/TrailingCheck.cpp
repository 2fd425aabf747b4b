#include "update/TrailingCheck.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "fs/Files.h"

namespace orbitrove::update {

namespace {
// Large enough that each read's system call costs little per byte, small enough that the check
// finds what was read still in the processor's cache; this one buffer is all the memory the check
// adds.
constexpr std::size_t kReadBlock = 256u << 10;
// A sleeping check is woken only once this much more has been written: a wake-up for each TLS
// record would cost the writer more than the check saves it.
constexpr std::uint64_t kWakeAfter = 256u << 10;
}  // namespace

TrailingCheck::TrailingCheck(std::unique_ptr<ContentCheck> inner, fs::StagingFile& file)
    : inner_(std::move(inner)), file_(file), reader_(file.openReader()) {
    thread_ = std::thread([this] { run(); });
    file_.onGrowth([this](std::uint64_t bytesInFile) { grew(bytesInFile); });
}

TrailingCheck::~TrailingCheck() {
    file_.onGrowth(nullptr);
    {
        std::lock_guard lock(mutex_);
        dropped_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void TrailingCheck::grew(std::uint64_t bytesInFile) {
    written_.store(bytesInFile);
    // Both sides store, then look at the other's flag: the thread either sees these bytes before
    // it sleeps or is woken, under the lock it sleeps with.
    if (waiting_.load() && bytesInFile - read_.load() >= kWakeAfter) {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }
}

std::string TrailingCheck::failure() const {
    if (!refused_.load(std::memory_order_acquire))
        return {};
    std::lock_guard lock(mutex_);
    return refusal_;
}

ValidationOutcome TrailingCheck::finish() {
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
    reader_.close();  // the file can be renamed over the target now on every system
    if (failure_)
        std::rethrow_exception(failure_);
    return inner_->finish();
}

// Feeds the check what lies between its place and end (the end of the file when there is none);
// false once the check has refused the file.
bool TrailingCheck::readUpTo(std::optional<std::uint64_t> end, std::span<char> buffer) {
    for (;;) {
        const std::uint64_t at = read_.load();
        const std::size_t want =
            end ? static_cast<std::size_t>(std::min<std::uint64_t>(*end - at, buffer.size())) : buffer.size();
        if (want == 0)
            return true;
        const std::size_t got = reader_.read(buffer.data(), want);
        if (got == 0) {
            if (end)
                throw fs::FileError("Read error on file " + file_.path() + ": it is shorter than what was written");
            return true;
        }
        inner_->feed(std::string_view(buffer.data(), got));
        read_.store(at + got);
        if (std::string refusal = inner_->failure(); !refusal.empty()) {
            std::lock_guard lock(mutex_);
            refusal_ = std::move(refusal);
            refused_.store(true, std::memory_order_release);
            return false;  // the rest cannot change the verdict
        }
    }
}

void TrailingCheck::run() {
    // Not zeroed: a small file touches only the pages it needs.
    const std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(kReadBlock);
    const std::span<char> buffer(block.get(), kReadBlock);
    try {
        for (;;) {
            if (!readUpTo(written_.load(), buffer))
                return;
            std::unique_lock lock(mutex_);
            waiting_.store(true);
            changed_.wait(lock, [this] { return dropped_ || ended_ || written_.load() - read_.load() >= kWakeAfter; });
            waiting_.store(false);
            if (dropped_)
                return;
            if (ended_) {
                lock.unlock();
                readUpTo(std::nullopt, buffer);
                return;
            }
        }
    } catch (...) {
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
    }
}

}  // namespace orbitrove::update
