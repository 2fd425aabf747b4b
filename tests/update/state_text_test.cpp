// The updater's state keeps a server's text as valid UTF-8, whatever bytes came: a store that
// keeps text as UTF-16 (the Windows registry) refuses what is not. Runs on every platform, on
// the platform's own store.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "update/SourceState.h"

namespace orbitrove::update {
namespace state_text_test {

TEST(StateText, IsSavedAsValidUtf8WhateverTheServerSent) {
    // A file of its own on Linux; on Windows the stores are the registry and this path is unused.
    settings::StoreLocations locations;
    const auto unique = std::chrono::steady_clock::now().time_since_epoch().count();
    locations.currentUser =
        std::filesystem::temp_directory_path() / ("orbitrove-state-text-" + std::to_string(unique) + ".db");

    SourceState state;
    state.source = "https://example.test/c\xC3";
    state.reason = "refused: \xFF\xFE caf\xC3\xA9 \xE2\x82";
    state.holdReason = "HTTP 503 \xC0\xAF";
    state.etag = "\"v\xE9\"";
    SaveSourceState(locations, "state-text-test", state);
    const SourceState loaded = LoadSourceState(locations, "state-text-test");
    EXPECT_EQ(loaded.source, "https://example.test/c\uFFFD");
    EXPECT_EQ(loaded.reason, "refused: \uFFFD\uFFFD caf\u00E9 \uFFFD\uFFFD");
    EXPECT_EQ(loaded.holdReason, "HTTP 503 \uFFFD\uFFFD");
    EXPECT_EQ(loaded.etag, "");  // not a clean header value: never kept, so never sent back
    std::filesystem::remove(locations.currentUser);
}

}  // namespace state_text_test
}  // namespace orbitrove::update
