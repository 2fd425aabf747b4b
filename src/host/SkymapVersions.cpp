#include "host/SkymapVersions.h"

#include <string>
#include <vector>

#include "host/SkymapHost.h"
#include "settings/Registry.h"

namespace orbitrove::host {

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only ASCII letters pair up, so a look-alike such as the Kelvin sign never makes a match.
bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

std::vector<std::string> VersionKeyNames(const settings::StoreLocations& locations) {
    settings::Registry registry(locations);
    std::string parent(kSkymapSoftwareKey);
    parent.pop_back();  // the trailing separator
    return registry.subkeyNames(parent);
}

}  // namespace

std::optional<std::string_view> VersionNumber(std::string_view keyName) {
    const std::string_view prefix(kVersionPrefix);
    if (keyName.size() <= prefix.size() || !SameAscii(keyName.substr(0, prefix.size()), prefix))
        return std::nullopt;
    const std::string_view digits = keyName.substr(prefix.size());
    if (digits.size() > 1 && digits.front() == '0')
        return std::nullopt;
    for (const char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    return digits;
}

bool VersionBelow(std::string_view number, std::string_view other) {
    // Without leading zeros the longer number is the larger one.
    if (number.size() != other.size())
        return number.size() < other.size();
    return number < other;
}

bool Registrable(const settings::StoreLocations& locations, const std::string& versionKey) {
    settings::Registry registry(locations);
    return registry.keyExists(HostKey(versionKey, kAltAzGridKey));
}

VersionChoice ChooseSkymapVersion(const settings::StoreLocations& locations) {
    const std::string first = std::to_string(kFirstVersion);
    VersionChoice choice;
    const auto above = [](const std::string& latest, std::string_view number) {
        return latest.empty() || VersionBelow(*VersionNumber(latest), number);
    };
    for (const std::string& name : VersionKeyNames(locations)) {
        const std::optional<std::string_view> number = VersionNumber(name);
        if (!number || VersionBelow(*number, first))
            continue;
        std::string& slot = Registrable(locations, name) ? choice.version : choice.passedOver;
        if (above(slot, *number))
            slot = name;
    }
    // A key below the chosen one was never in the way.
    if (!choice.passedOver.empty() && !choice.version.empty() &&
        VersionBelow(*VersionNumber(choice.passedOver), *VersionNumber(choice.version)))
        choice.passedOver.clear();
    return choice;
}

std::string LatestSkymapVersion(const settings::StoreLocations& locations) {
    return ChooseSkymapVersion(locations).version;
}

std::optional<std::string> FindSkymapVersion(const settings::StoreLocations& locations, std::string_view keyName) {
    for (const std::string& name : VersionKeyNames(locations))
        if (SameAscii(name, keyName))
            return name;
    return std::nullopt;
}

}  // namespace orbitrove::host
