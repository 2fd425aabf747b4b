#pragma once
// Limits of tens or hundreds of KiB are out of reach of inputs of a few KiB. The first two bytes
// of an input choose one byte of the rest and a count: that byte stands count times `unit` times
// over in the stream, so 255 units reach past the limit under test with an endless line or reply.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orbitrove::fuzz {

inline constexpr std::size_t kStretchHeader = 2;

inline std::string StretchedStream(const std::uint8_t* data, std::size_t size, std::size_t unit) {
    if (size < kStretchHeader)
        return {};
    const std::string_view text(reinterpret_cast<const char*>(data) + kStretchHeader, size - kStretchHeader);
    const std::size_t copies = std::size_t(data[1]) * unit;
    if (text.empty() || copies == 0)
        return std::string(text);
    const std::size_t at = data[0] % text.size();
    std::string stream;
    stream.reserve(text.size() + copies);
    stream.append(text.substr(0, at));
    stream.append(copies, text[at]);
    stream.append(text.substr(at));
    return stream;
}

}  // namespace orbitrove::fuzz
