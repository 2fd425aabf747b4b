#pragma once
// The file name an archive entry is extracted under.
#include <optional>
#include <string>
#include <string_view>

namespace orbitrove::unpack {

// The part after the last "/" or "\" (archives made on either system name folders with one of
// them); nothing for folders and for names that are empty, "." or "..", which name no file in
// the base directory. The result never holds a separator, so it never leaves that directory.
std::optional<std::string> ExtractedName(std::string_view entryName);

// Whether two bare names are the same file to Windows, which ignores the case of ASCII letters:
// archives packed there may spell the catalogue either way.
bool SameName(std::string_view a, std::string_view b);

}  // namespace orbitrove::unpack
