#include "unpack/Gunzip.h"

#include <string>

namespace orbitrove::unpack {

GzipInflater::GzipInflater(Sink& out, std::uint64_t maxRatio) : out_(out), maxRatio_(maxRatio), block_(new char[kUnpackBlock]) {
    // 16 + MAX_WBITS: a gzip wrapper, not zlib's own.
    if (inflateInit2(&stream_, 16 + MAX_WBITS) != Z_OK)
        throw UnpackError("Cannot start gzip decompression");
}

GzipInflater::~GzipInflater() { inflateEnd(&stream_); }

void GzipInflater::write(const char* data, std::size_t size) {
    const std::uint64_t packedBefore = packed_;
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream_.avail_in = static_cast<uInt>(size);
    for (;;) {
        if (memberEnded_) {
            if (stream_.avail_in == 0)
                return;
            // Another member follows the one that ended.
            inflateReset(&stream_);
            memberEnded_ = false;
        }
        stream_.next_out = reinterpret_cast<Bytef*>(block_.get());
        stream_.avail_out = kUnpackBlock;
        const int result = inflate(&stream_, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            throw UnpackError(std::string("Damaged gzip data: ") + (stream_.msg ? stream_.msg : "inflate failed"));
        packed_ = packedBefore + (size - stream_.avail_in);
        if (const std::size_t produced = kUnpackBlock - stream_.avail_out) {
            CheckPackingRatio(maxRatio_, packed_, unpacked_ + produced);
            out_.write(block_.get(), produced);
            unpacked_ += produced;
        }
        if (result == Z_STREAM_END)
            memberEnded_ = true;
        else if (stream_.avail_out != 0)
            return;  // all input taken and nothing more pending
    }
}

void GzipInflater::finish() {
    if (!memberEnded_)
        throw UnpackError("Damaged gzip data: the stream ends early");
}

}  // namespace orbitrove::unpack
