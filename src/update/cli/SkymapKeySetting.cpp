#include "update/cli/SkymapKeySetting.h"

#include "host/SkymapHost.h"
#include "host/SkymapVersions.h"
#include "settings/Registry.h"
#include "update/SourceState.h"
#include "update/Target.h"

namespace orbitrove::update::cli {

namespace {

std::string SettingName() { return "The setting " + std::string(kUpdaterKey) + ", \"" + std::string(kSkymapKeyValue) + "\""; }

// The value's text; empty when the key or the value is missing.
std::string ReadSetting(const settings::StoreLocations& locations) {
    try {
        settings::Registry registry(locations);
        if (!registry.openKey(std::string(kUpdaterKey), false))
            return {};
        return registry.readString(std::string(kSkymapKeyValue));
    } catch (const settings::RegistryError&) {
        throw SettingsError(SettingName() + " must be a string such as \"SkyMap Pro v11\"");
    } catch (const std::exception& error) {
        throw SettingsError("Cannot read " + std::string(kUpdaterKey) + ": " + error.what());
    }
}

}  // namespace

std::optional<std::string> ChosenSkymapKey(const settings::StoreLocations& locations) {
    const std::string name = ReadSetting(locations);
    if (name.empty())
        return std::nullopt;
    if (!host::VersionNumber(name))
        throw SettingsError(SettingName() + " is \"" + name +
                            "\", which is no SkyMap Pro key: it must read \"SkyMap Pro v<N>\", such as \"SkyMap Pro v11\"");
    std::optional<std::string> found;
    try {
        found = host::FindSkymapVersion(locations, name);
    } catch (const std::exception& error) {
        throw SettingsError("Cannot read SkyMap Pro's settings: " + std::string(error.what()));
    }
    if (!found)
        throw SettingsError(SettingName() + " names HKCU\\" + host::HostKey(name) +
                            ", which does not exist; nothing is registered until it does or the setting is removed");
    return found;
}

}  // namespace orbitrove::update::cli
