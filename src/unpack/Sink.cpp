#include "unpack/Sink.h"

namespace orbitrove::unpack {

void CheckPackingRatio(std::uint64_t maxRatio, std::uint64_t packed, std::uint64_t unpacked) {
    if (maxRatio == 0 || unpacked <= kRatioAllowance || (unpacked - kRatioAllowance) / maxRatio <= packed)
        return;
    throw LimitExceeded("it unpacks to more than " + std::to_string(maxRatio) + " times its packed size (" +
                        std::to_string(packed) + " packed bytes gave " + std::to_string(unpacked) +
                        "), far more than any catalogue packs");
}

void BoundedSink::write(const char* data, std::size_t size) {
    if (limits_.stopIfWanted)
        limits_.stopIfWanted();
    if (size > limits_.maxBytes - written_)
        throw LimitExceeded("the file grows past the " + std::to_string(limits_.maxBytes) + " bytes allowed");
    next_.write(data, size);
    written_ += size;
}

}  // namespace orbitrove::unpack
