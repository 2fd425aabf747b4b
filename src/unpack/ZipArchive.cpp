#include "unpack/ZipArchive.h"

#include <zip.h>

#include <memory>
#include <vector>

#include "unpack/EntryName.h"

namespace orbitrove::unpack {

namespace {

struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

}  // namespace

ZipArchive::ZipArchive(const std::string& path) {
    int openError = 0;
    // No ZIP_CHECKCONS: it refuses sound archives whose entries carry data descriptors (zip -fd),
    // which unzip reads. A damaged entry still fails its checksum at the end of its read.
    archive_ = zip_open(path.c_str(), ZIP_RDONLY, &openError);
    if (!archive_) {
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw UnpackError(reason);
    }
}

ZipArchive::~ZipArchive() { zip_discard(archive_); }

std::uint64_t ZipArchive::entries() const {
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

std::optional<std::string> ZipArchive::name(std::uint64_t index) const {
    const char* raw = zip_get_name(archive_, index, ZIP_FL_ENC_GUESS);
    if (!raw)
        return std::nullopt;
    return std::string(raw);
}

bool ZipArchive::isLink(std::uint64_t index) const {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive_, index, 0, &system, &attributes) != 0)
        return false;
    // The upper half holds a Unix mode, whose type bits the zip format fixes on every platform.
    constexpr zip_uint32_t kTypeMask = 0170000, kLink = 0120000;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & kTypeMask) == kLink;
}

std::optional<std::string> ZipArchive::fileName(std::uint64_t index) const {
    const std::optional<std::string> stored = name(index);
    if (!stored || isLink(index))
        return std::nullopt;
    return ExtractedName(*stored);
}

std::optional<std::uint64_t> ZipArchive::find(std::string_view bareName) const {
    for (std::uint64_t i = 0, count = entries(); i < count; ++i)
        if (const auto bare = fileName(i); bare && SameName(*bare, bareName))
            return i;
    return std::nullopt;
}

ZipArchive::Sizes ZipArchive::declaredSizes(std::uint64_t index, const Limits& limits) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, index, 0, &stat) != 0)
        throw UnpackError(zip_strerror(archive_));
    Sizes sizes{limits.maxBytes, std::nullopt};
    if (stat.valid & ZIP_STAT_COMP_SIZE)
        sizes.packed = stat.comp_size;
    if (!(stat.valid & ZIP_STAT_SIZE))
        return sizes;
    if (stat.size > limits.maxBytes)
        throw LimitExceeded("it unpacks to " + std::to_string(stat.size) + " bytes, more than the " +
                            std::to_string(limits.maxBytes) + " allowed for one entry");
    if (sizes.packed)
        CheckPackingRatio(limits.maxRatio, *sizes.packed, stat.size);
    sizes.unpacked = stat.size;
    return sizes;
}

void ZipArchive::extract(std::uint64_t index, Sink& out, const Limits& limits) {
    const Sizes sizes = declaredSizes(index, limits);
    const std::uint64_t declared = sizes.unpacked;
    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive_, index, 0));
    if (!entry)
        throw UnpackError(zip_strerror(archive_));
    BoundedSink bounded(out, limits);
    std::vector<char> buffer(kUnpackBlock);
    std::uint64_t total = 0;
    for (;;) {
        const zip_int64_t read = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (read < 0)
            throw UnpackError(zip_file_strerror(entry.get()));
        if (read == 0)
            return;
        total += static_cast<std::uint64_t>(read);
        if (total > declared)
            throw LimitExceeded("it unpacks to more than its declared " + std::to_string(declared) + " bytes");
        // The packed size is the whole entry's: what a lying header declares is checked here too.
        if (sizes.packed)
            CheckPackingRatio(limits.maxRatio, *sizes.packed, total);
        bounded.write(buffer.data(), static_cast<std::size_t>(read));
    }
}

}  // namespace orbitrove::unpack
