#pragma once
// Where unpacked bytes go, and the one set of limits every unpacking obeys: a cap on the bytes
// written after unpacking (a few KiB of gzip or zip can unpack to gigabytes), a stop when they
// outgrow the packed bytes by far more than any catalogue does, and an early stop asked before
// every piece.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

namespace orbitrove::unpack {

// A source whose packing is damaged, or an entry that is not there: neither a network nor a
// disk failure.
class UnpackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The unpacked bytes would pass the cap; nothing past the cap was written.
class LimitExceeded : public UnpackError {
public:
    using UnpackError::UnpackError;
};

// Several times the largest catalogue (MPCORB.DAT unpacks to about 300 MB).
inline constexpr std::uint64_t kDefaultMaxBytes = std::uint64_t{2} << 30;

// Catalogue text packs about 5:1 (MPCORB's records with gzip; random ones of the same layout
// 3:1); a bomb packs hundreds or thousands to one. Past the first kRatioAllowance unpacked
// bytes (a small file's header packs tighter), at most kDefaultMaxRatio unpacked bytes per
// packed byte read so far.
inline constexpr std::uint64_t kDefaultMaxRatio = 20;
inline constexpr std::uint64_t kRatioAllowance = std::uint64_t{1} << 20;

// Unpacked in blocks of this size, so a highly packed input never needs more memory.
inline constexpr std::size_t kUnpackBlock = 256 * 1024;

struct Limits {
    std::uint64_t maxBytes = kDefaultMaxBytes;
    // Asked before each piece is written; throws to end the unpacking at once (a check that has
    // already refused the file makes the rest of it pointless).
    std::function<void()> stopIfWanted;
    // Unpacked bytes allowed per packed byte, past kRatioAllowance; 0: no such stop.
    std::uint64_t maxRatio = kDefaultMaxRatio;
};

// Throws LimitExceeded when unpacked bytes from packed ones pass what maxRatio allows (0: never).
void CheckPackingRatio(std::uint64_t maxRatio, std::uint64_t packed, std::uint64_t unpacked);

class Sink {
public:
    virtual ~Sink() = default;
    virtual void write(const char* data, std::size_t size) = 0;
};

// Hands bytes on to next while they stay within the limits: the piece that would pass the cap
// throws LimitExceeded instead and is not written.
class BoundedSink : public Sink {
public:
    BoundedSink(Sink& next, Limits limits) : next_(next), limits_(std::move(limits)) {}
    void write(const char* data, std::size_t size) override;
    std::uint64_t written() const { return written_; }

private:
    Sink& next_;
    Limits limits_;
    std::uint64_t written_ = 0;
};

}  // namespace orbitrove::unpack
