#include "unpack/Sink.h"

namespace orbitrove::unpack {

void BoundedSink::admit(std::size_t size) {
    if (limits_.stopIfWanted)
        limits_.stopIfWanted();
    if (size > limits_.maxBytes - written_)
        throw LimitExceeded("the file grows past the " + std::to_string(limits_.maxBytes) + " bytes allowed");
}

void BoundedSink::write(const char* data, std::size_t size) {
    admit(size);
    next_.write(data, size);
    written_ += size;
}

void BoundedSink::take(std::string& piece) {
    const std::size_t size = piece.size();
    admit(size);
    next_.take(piece);
    written_ += size;
}

}  // namespace orbitrove::unpack
