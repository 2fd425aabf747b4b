#pragma once
// Unpacks every entry of an archive under its bare file name into a directory.
#include <cstdint>
#include <string>
#include <vector>

#include "ports/Dialogs.h"

namespace orbitrove::download {

// The most one entry may unpack to, whatever the archive declares.
inline constexpr std::uint64_t kEntrySizeLimit = 4ull << 30;

struct ExtractResult {
    bool opened = false;               // the archive could be read at all
    std::vector<std::string> written;  // bare names now in place, in archive order
    std::vector<std::string> skipped;  // entry names that could not be written (already reported)

    // Whether an entry of this bare name was written; letters compare without regard to case, as
    // archives packed on Windows may spell the catalogue either way.
    bool wrote(const std::string& bareName) const;
    // Whether an entry of this bare name was in the archive but could not be written.
    bool failed(const std::string& bareName) const;
};

// Replaces files of the same name; skips directory entries, links and names that are empty,
// "." or "..". Each entry goes to a temporary file first and is renamed over its target when
// complete. An entry that cannot be written (a name too long for the file system, a damaged
// entry, one that unpacks past its declared size or past entrySizeLimit) is cut off at once,
// leaves no file, and is skipped; the others are still extracted. Reports its failures in one
// error box and returns normally: callers that need a particular entry ask the result.
ExtractResult ExtractArchive(const std::string& archivePath, const std::string& baseDirectory, ports::Dialogs& dialogs,
                             std::uint64_t entrySizeLimit = kEntrySizeLimit);

}  // namespace orbitrove::download
