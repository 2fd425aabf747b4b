// The name an archive entry is extracted under, for any entry name: it is the entry name's last
// component, and it never names a folder or a place outside the extraction directory.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "unpack/EntryName.h"

using orbitrove::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view entry(reinterpret_cast<const char*>(data), size);
    const auto name = orbitrove::unpack::ExtractedName(entry);
    if (!name) {
        const auto slash = entry.find_last_of("/\\");
        const std::string_view last = slash == std::string_view::npos ? entry : entry.substr(slash + 1);
        Require(last.empty() || last == "." || last == "..", "only folders and dot names are skipped");
        return 0;
    }
    Require(!name->empty(), "a name");
    Require(*name != "." && *name != "..", "not the folder itself or its parent");
    Require(name->find_first_of("/\\") == std::string::npos, "no separator");
    Require(entry.size() >= name->size() && entry.substr(entry.size() - name->size()) == *name,
            "the entry name's last component");
    return 0;
}
