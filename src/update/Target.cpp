#include "update/Target.h"

#include "fs/Files.h"
#include "host/SkymapHost.h"
#include "settings/AppSettings.h"
#include "fs/Paths.h"
#include "settings/Registry.h"
#include "settings/Stores.h"

namespace orbitrove::update {

namespace {

// The value, or empty for a missing key or value; a non-string value is a settings error.
std::string ReadSetting(const settings::StoreLocations& locations, std::string_view key, std::string_view value) {
    settings::Registry registry(locations);
    if (!registry.openKey(std::string(key), false))
        return {};
    std::string text = registry.readString(std::string(value));
    registry.closeKey();
    return text;
}

// An empty answer from a store that cannot be read is the store's fault, not a missing
// setting: say which file failed and why.
void CheckStoreReadable(const settings::StoreLocations& locations) {
    try {
        settings::OpenHive(settings::RootKey::CurrentUser, locations)->keyExists(std::string(settings::keys::kPath));
    } catch (const std::exception& error) {
        const std::string reason = error.what();
        const std::string file = locations.currentUser.string();
        throw SettingsError("Cannot read the settings store" +
                            (reason.find(file) == std::string::npos ? " " + file : std::string()) + ": " + reason);
    }
}

// The applet's download directory, which must exist.
std::string DownloadDirectory(const settings::StoreLocations& locations) {
    std::string directory;
    settings::CheckDownloadPath(locations, directory);
    if (directory.empty()) {
        CheckStoreReadable(locations);
        throw SettingsError("No download directory is set (" + std::string(settings::keys::kPath) + ", \"" +
                            settings::values::kSetPath + "\"): choose one with orbitrove-update --download-dir DIR or in Orbitrove");
    }
    if (!fs::IsExistingDirectory(directory))
        throw SettingsError("The download directory " + directory + " does not exist");
    return directory;
}

// The applet's radio group starts on the first form and moves only for a type it knows.
catalog::AsteroidForm ChosenForm(const settings::StoreLocations& locations) {
    const auto form = catalog::FormForType(settings::ReadAsteroidType(locations, false));
    return form.value_or(catalog::AsteroidForm::SkyMapCat);
}

}  // namespace

Target ResolveTarget(const settings::StoreLocations& locations, catalog::Kind kind, ports::Dialogs& dialogs) {
    try {
        const catalog::Catalogue& info = catalog::Info(kind);
        Target target{kind, std::string(info.name), std::string(info.fileName), {}, {}, {}, info.packing, {}, {}};

        target.downloadDirectory = DownloadDirectory(locations);
        target.directory = target.downloadDirectory;

        std::string_view defaultUrl = info.defaultUrl;
        std::string_view sourceValue = info.sourceValue;
        catalog::Placement placement = info.placement;
        if (kind == catalog::Kind::Asteroid) {
            const catalog::AsteroidFormInfo& form = catalog::Info(ChosenForm(locations));
            target.form = form.form;
            target.fileName = form.fileName;
            target.packing = form.packing;
            defaultUrl = form.defaultUrl;
            sourceValue = form.sourceValue;
            placement = form.placement;
        }
        target.url = ReadSetting(locations, info.sourceKey, sourceValue);
        if (target.url.empty())
            target.url = defaultUrl;

        // The Data directory test keeps the download directory when it says the folder is missing.
        // Only read: a user may not write the machine store that holds the App Paths key (on
        // Windows HKEY_LOCAL_MACHINE), and needs to read it all the same.
        if (placement == catalog::Placement::HostDataDirectory)
            host::CheckSkymapInstallPath(locations, target.directory, target.downloadDirectory, dialogs,
                                         settings::Registry::Access::Read);
        target.path = fs::JoinPath(target.directory, target.fileName);
        return target;
    } catch (const SettingsError&) {
        throw;
    } catch (const std::exception& error) {
        throw SettingsError(std::string("Cannot read the settings: ") + error.what());
    }
}

}  // namespace orbitrove::update
