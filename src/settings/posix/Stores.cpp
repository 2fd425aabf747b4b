// Where the stores live on Linux: SQLite files in the XDG configuration folders, and SkyMap Pro's
// keys in a Wine prefix when one is chosen.
#include "settings/Stores.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "settings/posix/SqliteHive.h"
#include "settings/posix/WinePrefix.h"

namespace orbitrove::settings {

namespace {

namespace stdfs = std::filesystem;

// An environment variable that holds an absolute path; relative ones are ignored, as XDG asks.
std::optional<stdfs::path> AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    stdfs::path path(value);
    if (!path.is_absolute())
        return std::nullopt;
    return path;
}

stdfs::path HomeFolder() {
    if (auto home = AbsoluteFromEnvironment("HOME"))
        return *home;
    // The account database is asked only when HOME is unset, empty or relative. pw_dir points into
    // storage that a later getpwuid call may overwrite, so it is copied into the returned path.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

// Takes the first absolute entry of the colon-separated list and skips empty or relative ones. The
// value etc:/opt/xdg:/etc/xdg gives /opt/xdg; an unset variable, or one without an absolute entry,
// gives /etc/xdg.
stdfs::path FirstConfigDir() {
    if (const char* value = std::getenv("XDG_CONFIG_DIRS")) {
        std::string list(value);
        std::size_t start = 0;
        while (start <= list.size()) {
            std::size_t end = list.find(':', start);
            if (end == std::string::npos)
                end = list.size();
            stdfs::path entry = list.substr(start, end - start);
            if (entry.is_absolute())
                return entry;
            start = end + 1;
        }
    }
    return "/etc/xdg";
}

stdfs::path StoreFile(const stdfs::path& base, RootKey root) {
    return base / "orbitrove" / "registry" / (RootName(root) + ".db");
}

}  // namespace

// Only works out the two store paths and creates nothing on disk. HomeFolder() is evaluated even
// when XDG_CONFIG_HOME is set, because value_or takes its argument ready made.
StoreLocations StoreLocations::fromEnvironment() {
    StoreLocations locations;
    stdfs::path configHome = AbsoluteFromEnvironment("XDG_CONFIG_HOME").value_or(HomeFolder() / ".config");
    locations.currentUser = StoreFile(configHome, RootKey::CurrentUser);
    locations.localMachine = StoreFile(FirstConfigDir(), RootKey::LocalMachine);
    return locations;
}

// The SQLite store is built in either case. With a Wine prefix it is moved into the routed hive,
// which takes over its ownership; without one it is returned as it is.
std::unique_ptr<Hive> OpenHive(RootKey root, const StoreLocations& locations) {
    std::unique_ptr<Hive> own =
        root == RootKey::CurrentUser
            ? std::make_unique<SqliteHive>(locations.currentUser, locations.currentUserReadOnly)
            : std::make_unique<SqliteHive>(locations.localMachine, locations.localMachineReadOnly);
    if (!locations.winePrefix)
        return own;
    return OpenWineRoutedHive(root, std::move(own), *locations.winePrefix, locations.wineCalls);
}

}  // namespace orbitrove::settings
