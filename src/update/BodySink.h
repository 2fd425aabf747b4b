#pragma once
// Where a transfer's body goes while it arrives: straight into the staging file, or
// inflated on the way. Archives that need the whole file (zip) are unpacked after.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

#include <zlib.h>

#include "update/StagingFile.h"

namespace orbitrove::update {

// A source whose packing is damaged: not a network and not a disk failure.
class UnpackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BodySink {
public:
    virtual ~BodySink() = default;
    // Throws fs::FileError or UnpackError; the transfer then ends.
    virtual void write(const char* data, std::size_t size) = 0;
    // The body is complete: throws UnpackError when the packing is not.
    virtual void finish() = 0;
};

class FileSink : public BodySink {
public:
    explicit FileSink(StagingFile& file) : file_(file) {}
    void write(const char* data, std::size_t size) override { file_.write(data, size); }
    void finish() override {}

private:
    StagingFile& file_;
};

// gzip members (one or several in a row, as gzip -c a b makes) inflated into the file.
class GunzipSink : public BodySink {
public:
    explicit GunzipSink(StagingFile& file);
    ~GunzipSink() override;
    void write(const char* data, std::size_t size) override;
    void finish() override;

private:
    StagingFile& file_;
    z_stream stream_{};
    bool memberEnded_ = false;  // the last member read to its end
    std::unique_ptr<char[]> out_;
};

// Copies the archive's entry named entryName (letter case ignored, folders in the entry's name
// ignored) into out. Throws UnpackError for a damaged archive or a missing entry.
void ExtractZipEntry(const std::string& archivePath, const std::string& entryName, StagingFile& out);

}  // namespace orbitrove::update
