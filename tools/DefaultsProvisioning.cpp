#include "DefaultsProvisioning.h"

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <memory>
#include <ostream>
#include <sstream>
#include <system_error>

#include "RegCommands.h"
#include "RegFile.h"

namespace orbitrove::regtool {

namespace {

bool AnyValueMissing(const std::vector<RegEntry>& entries, const settings::StoreLocations& locations) {
    std::map<settings::RootKey, std::unique_ptr<settings::Hive>> hives;
    for (const auto& entry : entries) {
        if (entry.kind != RegEntry::Kind::SetValue && entry.kind != RegEntry::Kind::CreateKey)
            continue;
        auto& hive = hives[entry.key.root];
        if (!hive)
            hive = settings::OpenHive(entry.key.root, locations);
        bool present = entry.kind == RegEntry::Kind::SetValue ? hive->value(entry.key.path, entry.name).has_value()
                                                               : hive->keyExists(entry.key.path);
        if (!present)
            return true;
    }
    return false;
}

// The file's entries, or nothing when it cannot be read or parsed.
std::optional<std::vector<RegEntry>> ReadEntries(const std::filesystem::path& file) {
    try {
        std::ifstream in(file, std::ios::binary);
        Bytes bytes(std::istreambuf_iterator<char>(in), {});
        if (in.bad() || !in.is_open())
            return std::nullopt;
        return ParseRegFile(bytes);
    } catch (const std::exception&) {
        return std::nullopt;  // a folder, a read error or a format error
    }
}

}  // namespace

std::filesystem::path InstalledDefaultsFile(const std::filesystem::path& programDir) {
    // GNUInstallDirs puts programs in bin and data in share, side by side under the prefix.
    return (programDir / ".." / "share" / "orbitrove" / "orbitrove-defaults.reg").lexically_normal();
}

Provisioning ProvisionMissingDefaults(const std::filesystem::path& file, std::ostream& err,
                                      const settings::StoreLocations& locations) {
    std::error_code ignored;
    if (!std::filesystem::exists(file, ignored))
        return Provisioning::NoDefaultsFile;
    try {
        // A file that cannot be read or parsed goes to the import, which says what is wrong with it.
        auto entries = ReadEntries(file);
        if (entries && !AnyValueMissing(*entries, locations))
            return Provisioning::Complete;
        std::ostringstream out;
        std::ostringstream errors;
        int code = RunRegTool({"import", file.string(), "/keep"}, out, errors, [](const std::string&) {
            return std::optional<bool>();
        }, locations);
        if (code == 0)
            return Provisioning::Imported;
        err << errors.str();
    } catch (const std::exception& error) {
        err << "ERROR: " << error.what() << '\n';
    }
    return Provisioning::Failed;
}

}  // namespace orbitrove::regtool
