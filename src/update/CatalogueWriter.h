#pragma once
// The catalogue's body writer: into the staging file, inflated on the way when it is gzip, never
// past the size cap, and stopped as soon as the format check has refused what came so far.
// Archives that need the whole file (zip) are unpacked after.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "catalog/Catalogues.h"
#include "fs/StagingFile.h"
#include "unpack/FileSink.h"
#include "unpack/Gunzip.h"
#include "unpack/Sink.h"
#include "update/BodyWriter.h"
#include "update/PipelinedWriter.h"

namespace orbitrove::update {

// A source whose packing is damaged: not a network and not a disk failure.
using unpack::UnpackError;

class TrailingCheck;

// The early stop for a check: throws CheckFailed once check (may be null) has refused the file.
std::function<void()> StopWhenRefused(const TrailingCheck* check);

// Each kind's cap on its catalogue, packed or unpacked, far above the real files (a comet
// catalogue is a few hundred KB, a full TLE catalogue a few MB, MPCORB.DAT about 300 MB) and far
// below what a bomb would fill; a lower setting (UpdateOptions::maxCatalogueBytes) lowers it.
inline constexpr std::uint64_t kCometCap = std::uint64_t{16} << 20;
inline constexpr std::uint64_t kSatelliteCap = std::uint64_t{64} << 20;
inline constexpr std::uint64_t kAsteroidCap = std::uint64_t{1} << 30;
std::uint64_t CatalogueCap(catalog::Kind kind, std::uint64_t setting);

// Plain or gzip bodies (a zip archive is written plain and extracted afterwards), within the
// cap. A plain body is written on the transfer's thread as it arrives, as curl does; a gzip body
// is inflated, capped and written on a thread of its own beside the transfer
// (PipelinedWriter.h), whose failure ends the transfer at its next piece.
class CatalogueWriter : public BodyWriter {
public:
    CatalogueWriter(fs::StagingFile& file, catalog::Packing packing,
                    std::uint64_t maxBytes = unpack::kDefaultMaxBytes, std::function<void()> stopIfWanted = {});
    void write(const char* data, std::size_t size) override;
    void finish() override;

private:
    // Inflating when it is gzip, the cap, the staging file's writes.
    class Unpacking : public BodyWriter {
    public:
        Unpacking(fs::StagingFile& file, catalog::Packing packing, unpack::Limits limits);
        void write(const char* data, std::size_t size) override;
        void finish() override;

    private:
        unpack::FileSink file_;
        unpack::BoundedSink bounded_;
        std::optional<unpack::GzipInflater> gunzip_;
    };

    Unpacking unpacking_;
    std::optional<PipelinedWriter> pipeline_;  // last: its thread ends before unpacking_ goes
};

// Copies the archive's entry named entryName (letter case ignored, folders in the entry's name
// ignored, links refused) into out within the limits. Throws UnpackError for a damaged archive,
// a missing entry or one past the cap, and CheckFailed from the early stop.
void ExtractZipEntry(const std::string& archivePath, const std::string& entryName, fs::StagingFile& out,
                     const unpack::Limits& limits = {});

}  // namespace orbitrove::update
