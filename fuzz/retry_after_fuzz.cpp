// The Retry-After reader on any text: it never overflows (UBSan ends the run if it does) and a
// time it gives is never more than a year ahead, so a server cannot silence a source for good;
// delta-seconds are never before now.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "schedule/Policy.h"

using orbitrove::fuzz::Require;
using namespace std::chrono;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A fixed "now", 2026-12-16T08:00:00Z: the same input gives the same verdict every run.
    const orbitrove::schedule::TimePoint now{seconds(1797408000)};
    const auto when = orbitrove::schedule::ParseRetryAfter(text, now);
    if (!when)
        return 0;
    Require(*when <= now + hours(24 * 365), "at most a year ahead");
    if (!text.empty() && text.find_first_not_of("0123456789 \t") == std::string_view::npos)
        Require(*when >= now, "a delay is never before now");
    return 0;
}
