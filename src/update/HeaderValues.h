#pragma once
// Which header values the updater may keep and send back. A validator is replayed in the next
// request's header block, so one carrying a CR, an LF or another control byte would inject a
// header line of the server's choosing.
#include <cstddef>
#include <string>
#include <string_view>

namespace orbitrove::update {

// Longer than any real ETag or HTTP-date; keeps a hostile server from filling the state.
inline constexpr std::size_t kLongestValidator = 256;

// An entity tag: visible ASCII (0x21-0x7E) only, 1 to kLongestValidator bytes.
bool IsSafeEtag(std::string_view value);
// A Last-Modified date: visible ASCII with spaces or tabs between the words, 1 to
// kLongestValidator bytes.
bool IsSafeHttpDate(std::string_view value);

// The value when it is safe to keep and send back, else empty: what both transfers take from a
// reply and what the updater's state stores.
std::string KeptEtag(std::string_view value);
std::string KeptHttpDate(std::string_view value);

}  // namespace orbitrove::update
