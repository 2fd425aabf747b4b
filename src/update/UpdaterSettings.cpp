#include "update/UpdaterSettings.h"

#include "host/SkymapVersions.h"
#include "settings/AppSettings.h"
#include "settings/Registry.h"

namespace orbitrove::update {

namespace {

// One open store, read value by value; every damaged value is said the same way.
class SettingsReader {
public:
    explicit SettingsReader(const settings::StoreLocations& locations) : registry_(locations) {}

    // The string, or empty when the key or the value is missing.
    std::string text(std::string_view key, std::string_view name) {
        if (!open(key))
            return {};
        try {
            return registry_.readString(std::string(name));
        } catch (const settings::RegistryError&) {
            throw damaged(key, name, "a string");
        }
    }

    // The DWORD, or nothing when absent; one below least is damaged.
    std::optional<std::uint32_t> dword(std::string_view key, std::string_view name, std::uint32_t least,
                                       std::string_view must) {
        if (!open(key) || !registry_.valueExists(std::string(name)))
            return std::nullopt;
        try {
            // Read as the unsigned DWORD it is: 4294967295 is not -1.
            const auto number = static_cast<std::uint32_t>(registry_.readInteger(std::string(name)));
            if (number >= least && number <= 0x7FFFFFFFu)
                return number;
        } catch (const settings::RegistryError&) {
        }
        throw damaged(key, name, must);
    }

    // Names the value and what it holds: "... is 0: it must be a DWORD above 0".
    SettingsError damaged(std::string_view key, std::string_view name, std::string_view must) {
        return SettingsError("The setting " + SettingName(key, name) + " is " + shown(name) + ": it must be " +
                             std::string(must));
    }

private:
    bool open(std::string_view key) {
        if (openKey_ == key)
            return registry_.hasOpenKey();
        registry_.closeKey();
        openKey_ = std::string(key);
        if (!registry_.openKey(openKey_, false))
            return false;
        registry_.readAllValues();
        return true;
    }

    // The value as it is stored, for a message.
    std::string shown(std::string_view name) {
        try {
            return std::to_string(static_cast<std::uint32_t>(registry_.readInteger(std::string(name))));
        } catch (const settings::RegistryError&) {
        }
        try {
            return "the string \"" + registry_.readString(std::string(name)) + "\"";
        } catch (const settings::RegistryError&) {
        }
        return "neither a string nor a DWORD";
    }

    settings::Registry registry_;
    std::string openKey_;
};

void ReadLimits(SettingsReader& reader, UpdaterSettings& read) {
    constexpr std::string_view kPositive = "a DWORD above 0";
    if (const auto minutes = reader.dword(kUpdaterKey, kMinimumIntervalValue, 0, "a DWORD of 0 or more minutes"))
        read.policy.minimumInterval = std::chrono::minutes(*minutes);
    if (const auto seconds = reader.dword(kUpdaterKey, kConnectTimeoutValue, 1, kPositive))
        read.network.connectTimeoutSeconds = static_cast<long>(*seconds);
    if (const auto seconds = reader.dword(kUpdaterKey, kLowSpeedValue, 1, kPositive))
        read.network.lowSpeedSeconds = static_cast<long>(*seconds);
    if (const auto seconds = reader.dword(kUpdaterKey, kDeadlineValue, 1, kPositive))
        read.network.deadline = std::chrono::seconds(*seconds);
    if (const auto megabytes = reader.dword(kUpdaterKey, kMaxCatalogueValue, 1, kPositive))
        read.maxCatalogueBytes = std::uint64_t{*megabytes} << 20;
}

void ReadSources(SettingsReader& reader, UpdaterSettings& read) {
    read.downloadDirectory = reader.text(settings::keys::kPath, settings::values::kSetPath);
    for (const catalog::Catalogue& c : catalog::kCatalogues)
        if (c.kind != catalog::Kind::Asteroid)
            read.sources[static_cast<std::size_t>(c.kind)] = reader.text(c.sourceKey, c.sourceValue);
    for (const catalog::AsteroidFormInfo& form : catalog::kAsteroidForms)
        read.asteroidSources[static_cast<std::size_t>(form.form)] =
            reader.text(catalog::kAsteroidUrlKey, form.sourceValue);
    // The applet's radio group starts on the first form and moves only for a type it knows.
    read.asteroidForm = catalog::FormForType(reader.text(settings::keys::kAst, settings::values::kAsteroidType))
                            .value_or(catalog::AsteroidForm::SkyMapCat);
}

void ReadSkymapKey(SettingsReader& reader, UpdaterSettings& read) {
    constexpr std::string_view kForm = "a string of the form \"SkyMap Pro v<N>\", such as \"SkyMap Pro v11\"";
    const std::string name = reader.text(kUpdaterKey, kSkymapKeyValue);
    if (name.empty())
        return;  // unset, as the applet reads every empty setting
    if (!host::VersionNumber(name))
        throw reader.damaged(kUpdaterKey, kSkymapKeyValue, kForm);
    read.skymapKey = name;
}

}  // namespace

std::string SettingName(std::string_view key, std::string_view name) {
    return "HKCU\\" + std::string(key) + ", \"" + std::string(name) + "\"";
}

SettingsError StoreUnreadable(const settings::StoreLocations& locations, const std::exception& error) {
    const std::string reason = error.what();
    const std::string file = locations.currentUser.string();
    return SettingsError("Cannot read the settings store" +
                         (reason.find(file) == std::string::npos ? " " + file : std::string()) + ": " + reason);
}

UpdaterSettings ReadUpdaterSettings(const settings::StoreLocations& locations) {
    UpdaterSettings read;
    read.locations = locations;
    // Without a store the state would go to a file nobody chose.
    if (locations.currentUser.empty())
        throw SettingsError("No settings store was given for the updater's settings and state");
    try {
        SettingsReader reader(locations);
        ReadSources(reader, read);
        ReadSkymapKey(reader, read);
        ReadLimits(reader, read);
    } catch (const SettingsError&) {
        throw;
    } catch (const std::exception& error) {
        throw StoreUnreadable(locations, error);
    }
    return read;
}

}  // namespace orbitrove::update
