/*
 * Picks a version key in SkyMap Pro's settings and writes catalogue paths below it.
 * ChooseRegistrationKey reads the store and returns a RegistrationKey, which HostRegistration then
 * holds for all its calls. Having no usable key is not an error at the choice: the empty version
 * travels on, and the call for a target decides between a warning and an exception.
 */
#include "update/Registration.h"

#include <stdexcept>

#include "host/SkymapHost.h"
#include "host/SkymapVersions.h"
#include "host/HostPaths.h"
#include "settings/Registry.h"

namespace orbitrove::update {

namespace {

// For messages only: the registry calls take the key without this prefix.
std::string Hkcu(const std::string& key) { return "HKCU\\" + key; }

std::string NotRegistrable(const std::string& version) {
    return Hkcu(host::HostKey(version)) + " has no " + host::kAltAzGridKey +
           " key (SkyMap Pro has not run with it), so no catalogue can be registered there";
}

}  // namespace

// A key named in the settings is final: when it fails, the search further down is not tried.
RegistrationKey ChooseRegistrationKey(const UpdaterSettings& settings) {
    RegistrationKey key;
    try {
        if (settings.skymapKey) {
            const std::string setting = "The setting " + SettingName(kUpdaterKey, kSkymapKeyValue);
            const std::optional<std::string> found = host::FindSkymapVersion(settings.locations, *settings.skymapKey);
            if (!found)
                throw SettingsError(setting + " names " + Hkcu(host::HostKey(*settings.skymapKey)) +
                                    ", which does not exist; nothing is registered until it does or the setting is removed");
            if (!host::Registrable(settings.locations, *found))
                throw SettingsError(setting + " names a key that cannot be used: " + NotRegistrable(*found));
            key.version = *found;
            key.bySetting = true;
            return key;
        }
        const host::VersionChoice choice = host::ChooseSkymapVersion(settings.locations);
        key.version = choice.version;
        key.passedOver = choice.passedOver;
        return key;
    } catch (const SettingsError&) {
        // Passed on unchanged, since these messages already name the setting at fault.
        throw;
    } catch (const std::exception& error) {
        throw SettingsError("Cannot read SkyMap Pro's settings: " + std::string(error.what()));
    }
}

// Keeps references to locations and dialogs, so both must outlive this object; the key is its own.
HostRegistration::HostRegistration(const settings::StoreLocations& locations, RegistrationKey key,
                                   ports::Dialogs& dialogs)
    : locations_(locations), key_(std::move(key)), dialogs_(dialogs) {}

void HostRegistration::operator()(const Target& target) {
    if (key_.version.empty()) {
        // A SkyMap Pro whose only keys cannot take a path is said by name; none at all as the applet says it.
        if (!key_.passedOver.empty())
            throw std::runtime_error(NotRegistrable(key_.passedOver));
        if (!warned_)
            dialogs_.show(ports::DialogKind::Warning, host::kVersionWarning, ports::DialogButtons::Ok);
        // Set only after show returns, so a dialog that throws is tried again at the next target.
        warned_ = true;
        return;
    }
    // Depends on the kind alone: an asteroid target goes to the same value whatever its form.
    const host::RegistrationPlace place = host::PlaceOf(catalog::Info(target.kind).registration);
    const std::string key = host::HostKey(key_.version, place.key);
    settings::Registry registry(locations_);
    if (!registry.openKey(key, false))
        throw std::runtime_error(Hkcu(key) + " does not exist");
    registry.writeString(place.value, host::ToHostPath(locations_.winePrefix, target.path));
    registry.closeKey();
}

}  // namespace orbitrove::update
