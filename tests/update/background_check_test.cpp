// The check on its own thread must see exactly the bytes the transfer saw, in order, and its
// failures must still reach the update.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "update/BackgroundCheck.h"

namespace orbitrove::update {
namespace {

class RecordingCheck : public ContentCheck {
public:
    explicit RecordingCheck(std::string& seen, std::size_t throwAfter = std::string::npos)
        : seen_(seen), throwAfter_(throwAfter) {}
    void feed(std::string_view bytes) override {
        seen_.append(bytes);
        if (seen_.size() > throwAfter_)
            throw std::runtime_error("check broke");
    }
    ValidationOutcome finish() override { return {true, seen_.size(), 0, "bytes", {}}; }

private:
    std::string& seen_;
    std::size_t throwAfter_;
};

TEST(BackgroundCheck, SeesEveryByteInOrderWhateverThePieces) {
    std::string sent;
    for (std::size_t i = 0; sent.size() < (7u << 20) + 12345; ++i)
        sent += std::to_string(i) + '\n';
    // Pieces copied (feed) or handed over whole (take), mixed as the staging file may mix them.
    for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{16384}, std::size_t{1000003}}) {
        for (const bool handOver : {false, true}) {
            std::string seen;
            BackgroundCheck check(std::make_unique<RecordingCheck>(seen));
            for (std::size_t at = 0; at < sent.size(); at += piece) {
                std::string bytes = sent.substr(at, piece);
                if (handOver)
                    check.take(bytes);
                else
                    check.feed(bytes);
                EXPECT_TRUE(!handOver || bytes.empty() || bytes == sent.substr(at, piece));
            }
            const ValidationOutcome outcome = check.finish();
            EXPECT_EQ(outcome.records, sent.size()) << "pieces of " << piece << (handOver ? ", handed over" : "");
            EXPECT_TRUE(seen == sent) << "pieces of " << piece << (handOver ? ", handed over" : "");
        }
    }
}

TEST(BackgroundCheck, WhatTheCheckThrowsComesOutOfFinish) {
    std::string seen;
    BackgroundCheck check(std::make_unique<RecordingCheck>(seen, 0));
    const std::string block(3u << 20, 'x');  // more than the hand-over holds, after the check stopped
    for (int i = 0; i < 8; ++i)
        check.feed(block);
    EXPECT_THROW(check.finish(), std::runtime_error);
}

TEST(BackgroundCheck, AnAbandonedCheckEndsItsThread) {
    std::string seen;
    {
        BackgroundCheck check(std::make_unique<RecordingCheck>(seen));
        check.feed(std::string(5u << 20, 'y'));
    }  // a transfer that failed never calls finish: leaving the scope must not hang
    EXPECT_LE(seen.size(), 5u << 20);
}

}  // namespace
}  // namespace orbitrove::update
