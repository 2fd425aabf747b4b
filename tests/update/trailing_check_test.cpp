// The check that reads the staging file back must see exactly the bytes written, in order,
// however they were written, and its failures and refusals must still reach the update.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "TempFolder.h"
#include "fs/StagingFile.h"
#include "update/TrailingCheck.h"

namespace orbitrove::update {
namespace trailing_check_test {

using fs::StagingFile;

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

class TrailingCheckTest : public ::testing::Test {
protected:
    StagingFile newFile() { return StagingFile::NewBeside(folder_.dir().string(), "satellite.tle"); }

    orbitrove::testing::TempFolder folder_;
};

TEST_F(TrailingCheckTest, SeesEveryByteInOrderWhateverThePieces) {
    std::string sent;
    for (std::size_t i = 0; sent.size() < (7u << 20) + 12345; ++i)
        sent += std::to_string(i) + '\n';
    // TLS records, odd sizes past a read block, and small pieces the file gathers first.
    for (const std::size_t piece : {std::size_t{16384}, std::size_t{1000003}, std::size_t{700}}) {
        std::string seen;
        StagingFile file = newFile();
        TrailingCheck check(std::make_unique<RecordingCheck>(seen), file);
        for (std::size_t at = 0; at < sent.size(); at += piece)
            file.write(std::string_view(sent).substr(at, piece));
        file.close();
        const ValidationOutcome outcome = check.finish();
        EXPECT_EQ(outcome.records, sent.size()) << "pieces of " << piece;
        EXPECT_TRUE(seen == sent) << "pieces of " << piece;
    }
}

TEST_F(TrailingCheckTest, WhatTheCheckThrowsComesOutOfFinish) {
    std::string seen;
    StagingFile file = newFile();
    TrailingCheck check(std::make_unique<RecordingCheck>(seen, 0), file);
    file.write(std::string(3u << 20, 'x'));
    file.close();
    EXPECT_THROW(check.finish(), std::runtime_error);
}

// A transfer that failed never calls finish: the check's end must not hang, and the file it let
// go of takes more bytes without it.
TEST_F(TrailingCheckTest, AnAbandonedCheckEndsItsThreadAndLetsGoOfTheFile) {
    std::string seen;
    StagingFile file = newFile();
    {
        TrailingCheck check(std::make_unique<RecordingCheck>(seen), file);
        file.write(std::string(5u << 20, 'y'));
    }
    file.write(std::string(1u << 20, 'z'));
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

// The writer asks at every piece whether to go on: the refusal must reach it before the end, and
// nothing more is read after it.
TEST_F(TrailingCheckTest, ARefusalIsSeenBeforeTheEndAndEndsTheChecking) {
    int fed = 0;
    StagingFile file = newFile();
    TrailingCheck check(std::make_unique<RefusingCheck>(fed), file);
    EXPECT_EQ(check.failure(), "");
    const std::string piece(1u << 20, 'h');
    file.write(piece);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (check.failure().empty() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    EXPECT_EQ(check.failure(), "TLE: line 1: not an element set");
    for (int i = 0; i < 4; ++i)
        file.write(piece);
    file.close();
    const ValidationOutcome outcome = check.finish();
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.reason, "TLE: line 1: not an element set");
    EXPECT_EQ(fed, 1);
}

}  // namespace trailing_check_test
}  // namespace orbitrove::update
