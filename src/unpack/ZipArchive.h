#pragma once
// A zip archive read with libzip, and its entries copied out within the limits.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "unpack/Sink.h"

struct zip;

namespace orbitrove::unpack {

class ZipArchive {
public:
    // Throws UnpackError with libzip's reason when the file is no readable archive.
    explicit ZipArchive(const std::string& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    std::uint64_t entries() const;
    // The entry's name as stored (folders included); nothing when libzip cannot give one.
    std::optional<std::string> name(std::uint64_t index) const;
    // The name the entry is extracted under: nothing for folders, links and names that would
    // leave the folder they are extracted into.
    std::optional<std::string> fileName(std::uint64_t index) const;
    // The first entry whose file name is bareName, letter case ignored.
    std::optional<std::uint64_t> find(std::string_view bareName) const;

    // Copies the entry's unpacked bytes into out. Its declared size is checked against the cap
    // and against its packed size (Limits::maxRatio) before any byte is unpacked, and no more
    // than that size is ever written: a bomb stops at its first excess block. Throws LimitExceeded, UnpackError (damaged entry: the checksum is
    // checked at the end of the read) and what out or the early stop throw.
    void extract(std::uint64_t index, Sink& out, const Limits& limits);

private:
    bool isLink(std::uint64_t index) const;
    struct Sizes {
        std::uint64_t unpacked;               // as declared, else the cap
        std::optional<std::uint64_t> packed;  // the entry's compressed size, when known
    };
    Sizes declaredSizes(std::uint64_t index, const Limits& limits) const;

    zip* archive_;
};

}  // namespace orbitrove::unpack
