#include "update/Target.h"

#include "fs/Files.h"
#include "fs/Paths.h"
#include "host/SkymapHost.h"
#include "settings/AppSettings.h"
#include "settings/Registry.h"

namespace orbitrove::update {

namespace {

// The applet's download directory, which must exist.
std::string DownloadDirectory(const UpdaterSettings& settings) {
    const std::string& directory = settings.downloadDirectory;
    if (directory.empty())
        throw SettingsError("No download directory is set (" +
                            SettingName(settings::keys::kPath, settings::values::kSetPath) +
                            "): choose one with orbitrove-update --download-dir DIR or in Orbitrove");
    if (!fs::IsExistingDirectory(directory))
        throw SettingsError("The download directory " + directory + " (" +
                            SettingName(settings::keys::kPath, settings::values::kSetPath) + ") does not exist");
    return directory;
}

}  // namespace

Target ResolveTarget(const UpdaterSettings& settings, catalog::Kind kind, ports::Dialogs& dialogs) {
    const catalog::Catalogue& info = catalog::Info(kind);
    Target target{kind, std::string(info.name), std::string(info.fileName), {}, {}, {}, info.packing, {}, {}};
    target.downloadDirectory = DownloadDirectory(settings);
    target.directory = target.downloadDirectory;

    std::string_view defaultUrl = info.defaultUrl;
    catalog::Placement placement = info.placement;
    target.url = settings.sources[static_cast<std::size_t>(kind)];
    if (kind == catalog::Kind::Asteroid) {
        const catalog::AsteroidFormInfo& form = catalog::Info(settings.asteroidForm);
        target.form = form.form;
        target.fileName = form.fileName;
        target.packing = form.packing;
        defaultUrl = form.defaultUrl;
        placement = form.placement;
        target.url = settings.asteroidSources[static_cast<std::size_t>(form.form)];
    }
    if (target.url.empty())
        target.url = defaultUrl;

    // The Data directory test keeps the download directory when it says the folder is missing.
    // Only read: a user may not write the machine store that holds the App Paths key (on
    // Windows HKEY_LOCAL_MACHINE), and needs to read it all the same.
    if (placement == catalog::Placement::HostDataDirectory) {
        try {
            host::CheckSkymapInstallPath(settings.locations, target.directory, target.downloadDirectory, dialogs,
                                         settings::Registry::Access::Read);
        } catch (const std::exception& error) {
            throw SettingsError(std::string("Cannot read SkyMap Pro's install path: ") + error.what());
        }
    }
    target.path = fs::JoinPath(target.directory, target.fileName);
    return target;
}

}  // namespace orbitrove::update
