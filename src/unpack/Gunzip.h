#pragma once
// gzip data inflated as it arrives: one member or several in a row, as gzip -c a b makes.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <zlib.h>

#include "unpack/Sink.h"

namespace orbitrove::unpack {

class GzipInflater {
public:
    // The inflated bytes go to out; bound it (BoundedSink) to cap them. Inflating stops, before
    // the excess reaches out, once it outgrows the input read so far as maxRatio says
    // (CheckPackingRatio).
    explicit GzipInflater(Sink& out, std::uint64_t maxRatio = kDefaultMaxRatio);
    ~GzipInflater();
    GzipInflater(const GzipInflater&) = delete;
    GzipInflater& operator=(const GzipInflater&) = delete;

    // Throws UnpackError for damaged data, and what out throws.
    void write(const char* data, std::size_t size);
    // The input is complete: throws UnpackError when the last member is not.
    void finish();

private:
    Sink& out_;
    std::uint64_t maxRatio_;
    std::uint64_t packed_ = 0;    // input taken, all members
    std::uint64_t unpacked_ = 0;  // output handed on, all members
    z_stream stream_{};
    bool memberEnded_ = false;  // the last member read to its end
    std::unique_ptr<char[]> block_;
};

}  // namespace orbitrove::unpack
