#include "update/CatalogueWriter.h"

#include "update/TrailingCheck.h"
#include "unpack/ZipArchive.h"

namespace orbitrove::update {

std::function<void()> StopWhenRefused(const TrailingCheck* check) {
    if (!check)
        return {};
    return [check] {
        if (std::string reason = check->failure(); !reason.empty())
            throw CheckFailed(reason + " (the download was stopped there)");
    };
}

std::uint64_t CatalogueCap(catalog::Kind kind, std::uint64_t setting) {
    std::uint64_t cap = kAsteroidCap;
    if (kind == catalog::Kind::Comet)
        cap = kCometCap;
    else if (kind == catalog::Kind::Satellite)
        cap = kSatelliteCap;
    return setting < cap ? setting : cap;
}

CatalogueWriter::CatalogueWriter(fs::StagingFile& file, catalog::Packing packing, std::uint64_t maxBytes,
                                 std::function<void()> stopIfWanted)
    : unpacking_(file, packing, unpack::Limits{maxBytes, std::move(stopIfWanted)}) {
    if (packing == catalog::Packing::Gzip)
        pipeline_.emplace(unpacking_);
}

void CatalogueWriter::write(const char* data, std::size_t size) {
    if (pipeline_)
        pipeline_->write(data, size);
    else
        unpacking_.write(data, size);
}

void CatalogueWriter::finish() {
    if (pipeline_)
        pipeline_->finish();
    else
        unpacking_.finish();
}

CatalogueWriter::Unpacking::Unpacking(fs::StagingFile& file, catalog::Packing packing, unpack::Limits limits)
    : file_(file), bounded_(file_, std::move(limits)) {
    if (packing == catalog::Packing::Gzip)
        gunzip_.emplace(bounded_);
}

void CatalogueWriter::Unpacking::write(const char* data, std::size_t size) {
    if (gunzip_)
        gunzip_->write(data, size);
    else
        bounded_.write(data, size);
}

void CatalogueWriter::Unpacking::finish() {
    if (gunzip_)
        gunzip_->finish();
}

void ExtractZipEntry(const std::string& archivePath, const std::string& entryName, fs::StagingFile& out,
                     const unpack::Limits& limits) {
    std::optional<unpack::ZipArchive> archive;
    try {
        archive.emplace(archivePath);
    } catch (const UnpackError& error) {
        throw UnpackError(std::string("Damaged zip archive: ") + error.what());
    }
    const std::optional<std::uint64_t> index = archive->find(entryName);
    if (!index)
        throw UnpackError("The zip archive holds no " + entryName);
    unpack::FileSink sink(out);
    try {
        archive->extract(*index, sink, limits);
    } catch (const unpack::LimitExceeded& error) {
        throw unpack::LimitExceeded(entryName + " in the zip archive: " + error.what());
    } catch (const UnpackError& error) {
        throw UnpackError("Damaged zip archive: " + std::string(error.what()));
    }
}

}  // namespace orbitrove::update
