#include "update/BodySink.h"

#include <strings.h>
#include <zip.h>

#include <vector>

namespace orbitrove::update {

namespace {
constexpr std::size_t kBlock = 256 * 1024;
}

GunzipSink::GunzipSink(StagingFile& file) : file_(file), out_(new char[kBlock]) {
    // 16 + MAX_WBITS: a gzip wrapper, not zlib's own.
    if (inflateInit2(&stream_, 16 + MAX_WBITS) != Z_OK)
        throw UnpackError("Cannot start gzip decompression");
}

GunzipSink::~GunzipSink() { inflateEnd(&stream_); }

void GunzipSink::write(const char* data, std::size_t size) {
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
        stream_.next_out = reinterpret_cast<Bytef*>(out_.get());
        stream_.avail_out = kBlock;
        const int result = inflate(&stream_, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            throw UnpackError(std::string("Damaged gzip data: ") + (stream_.msg ? stream_.msg : "inflate failed"));
        file_.write(out_.get(), kBlock - stream_.avail_out);
        if (result == Z_STREAM_END)
            memberEnded_ = true;
        else if (stream_.avail_out != 0)
            return;  // all input taken and nothing more pending
    }
}

void GunzipSink::finish() {
    if (!memberEnded_)
        throw UnpackError("Damaged gzip data: the stream ends early");
}

void ExtractZipEntry(const std::string& archivePath, const std::string& entryName, StagingFile& out) {
    int openError = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &openError);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw UnpackError("Damaged zip archive: " + reason);
    }
    struct Closer {
        zip_t* archive;
        ~Closer() { zip_discard(archive); }
    } closer{archive};

    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            continue;
        const std::string name = raw;
        const auto slash = name.find_last_of("/\\");
        const std::string bare = slash == std::string::npos ? name : name.substr(slash + 1);
        if (::strcasecmp(bare.c_str(), entryName.c_str()) != 0)
            continue;

        zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!entry)
            throw UnpackError("Damaged zip archive: " + std::string(zip_strerror(archive)));
        struct EntryCloser {
            zip_file_t* entry;
            ~EntryCloser() { zip_fclose(entry); }
        } entryCloser{entry};
        std::vector<char> buffer(kBlock);
        // The CRC is checked when the read reaches the end: a damaged entry fails here.
        for (;;) {
            const zip_int64_t read = zip_fread(entry, buffer.data(), buffer.size());
            if (read < 0)
                throw UnpackError("Damaged zip archive: " + std::string(zip_file_strerror(entry)));
            if (read == 0)
                return;
            out.write(buffer.data(), static_cast<std::size_t>(read));
        }
    }
    throw UnpackError("The zip archive holds no " + entryName);
}

}  // namespace orbitrove::update
