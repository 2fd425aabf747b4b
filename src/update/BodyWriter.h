#pragma once
// Where a transfer's body goes while it arrives. The transfer knows only this interface; the
// catalogue's own writer (CatalogueWriter.h) unpacks, caps and checks behind it.
#include <cstddef>
#include <stdexcept>

namespace orbitrove::update {

// The format check refused the file before its end: the rest of the transfer is not wanted.
// Its text is the check's reason.
class CheckFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BodyWriter {
public:
    virtual ~BodyWriter() = default;
    // Throws fs::FileError, UnpackError (LimitExceeded past the cap) or CheckFailed; the
    // transfer then ends.
    virtual void write(const char* data, std::size_t size) = 0;
    // The body is complete: throws UnpackError when the packing is not.
    virtual void finish() = 0;
};

}  // namespace orbitrove::update
