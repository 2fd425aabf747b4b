// The check on its own thread must see exactly the bytes the transfer saw, in order, and its
// failures must still reach the update.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "update/BackgroundCheck.h"

namespace orbitrove::update {
namespace background_check_test {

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

// Refuses the file at its first piece, as a validator does on a page of HTML.
class RefusingCheck : public ContentCheck {
public:
    explicit RefusingCheck(int& fed) : fed_(fed) {}
    void feed(std::string_view) override { ++fed_; }
    std::string failure() const override { return fed_ > 0 ? "TLE: line 1: not an element set" : ""; }
    ValidationOutcome finish() override { return {false, 0, 0, "element sets", failure()}; }

private:
    int& fed_;
};

// The transfer asks at every write whether to go on: the refusal must reach it before the end,
// and nothing more is checked after it.
TEST(BackgroundCheck, ARefusalIsSeenBeforeTheEndAndEndsTheChecking) {
    int fed = 0;
    BackgroundCheck check(std::make_unique<RefusingCheck>(fed));
    EXPECT_EQ(check.failure(), "");
    // Past the pieces the hand-over holds: a later one waits until the first has been checked.
    for (int i = 0; i < 6; ++i) {
        std::string piece(1u << 20, 'h');
        check.take(piece);
    }
    EXPECT_EQ(check.failure(), "TLE: line 1: not an element set");
    const ValidationOutcome outcome = check.finish();
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.reason, "TLE: line 1: not an element set");
    EXPECT_EQ(fed, 1);
}

}  // namespace background_check_test
}  // namespace orbitrove::update
