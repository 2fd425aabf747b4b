#pragma once
// The catalogues Orbitrove keeps fresh, in one table: what each file is called, which setting
// names its source, where it goes, how SkyMap Pro learns of it and how it arrives packed.
// The applet's commands, the host registration and the updater all read it; nothing here
// touches the registry or the network.
#include <array>
#include <optional>
#include <string_view>

namespace orbitrove::catalog {

enum class Kind { Comet, Satellite, Asteroid };

// The asteroid forms, in the order of the applet's radio group (the index is the radio index).
enum class AsteroidForm { SkyMapCat = 0, Mpcorb = 1, Astorb = 2 };

// Where the file goes: the download directory, or SkyMap Pro's Data directory (the download
// directory when no install path is registered).
enum class Placement { DownloadDirectory, HostDataDirectory };

// How SkyMap Pro is told of the file: the value written below the version's key.
enum class Registration { CometCatalog, SatelliteTleFile, AsteroidCatalog };

// How the updater's source arrives.
enum class Packing { Plain, Gzip, Zip };

// Orbitrove's own settings below HKEY_CURRENT_USER; byte for byte what the stores hold.
inline constexpr std::string_view kCometUrlKey = "Software\\Vantrell\\Orbitrove\\CometURL";
inline constexpr std::string_view kSatelliteUrlKey = "Software\\Vantrell\\Orbitrove\\SatelliteURL";
inline constexpr std::string_view kUrlValue = "current";
// The updater's asteroid sources: one value per form, named by the form's type.
inline constexpr std::string_view kAsteroidUrlKey = "Software\\Vantrell\\Orbitrove\\AsteroidURL";

struct Catalogue {
    Kind kind;
    std::string_view name;      // "comet", "satellite", "asteroid": status lines, command line, state keys
    std::string_view fileName;  // the catalogue file (for the asteroid kind: see AsteroidFormInfo)
    std::string_view sourceKey; // the settings key of the source URL (asteroid: per form, below)
    std::string_view sourceValue;
    std::string_view defaultUrl;  // what the updater uses when the setting is absent
    Placement placement;
    Registration registration;
    Packing packing;
};

struct AsteroidFormInfo {
    AsteroidForm form;
    std::string_view type;      // the stored type and the radio's text: also the file name
    std::string_view fileName;
    Placement placement;
    std::string_view sourceValue;  // value name below kAsteroidUrlKey
    std::string_view defaultUrl;   // the updater's https source
    Packing packing;
};

inline constexpr std::array<Catalogue, 3> kCatalogues{{
    {Kind::Comet, "comet", "comet.cat", kCometUrlKey, kUrlValue,
     "http://www.minorplanetcenter.net/iau/Ephemerides/Comets/Soft01Cmt.txt", Placement::DownloadDirectory,
     Registration::CometCatalog, Packing::Plain},
    {Kind::Satellite, "satellite", "satellite.tle", kSatelliteUrlKey, kUrlValue,
     "http://celestrak.org/NORAD/elements/gp.php?GROUP=visual&FORMAT=tle", Placement::DownloadDirectory,
     Registration::SatelliteTleFile, Packing::Plain},
    {Kind::Asteroid, "asteroid", "", kAsteroidUrlKey, "", "", Placement::DownloadDirectory,
     Registration::AsteroidCatalog, Packing::Plain},
}};

inline constexpr std::array<AsteroidFormInfo, 3> kAsteroidForms{{
    {AsteroidForm::SkyMapCat, "SkyMap.cat", "SkyMap.cat", Placement::DownloadDirectory, "SkyMap.cat",
     "https://www.minorplanetcenter.net/iau/MPCORB/SkyMap.ZIP", Packing::Zip},
    {AsteroidForm::Mpcorb, "MPCORB.DAT", "MPCORB.DAT", Placement::HostDataDirectory, "MPCORB.DAT",
     "https://www.minorplanetcenter.net/iau/MPCORB/MPCORB.DAT.gz", Packing::Gzip},
    {AsteroidForm::Astorb, "ASTORB.DAT", "ASTORB.DAT", Placement::HostDataDirectory, "ASTORB.DAT",
     "https://ftp.lowell.edu/pub/elgb/astorb.dat.gz", Packing::Gzip},
}};

constexpr const Catalogue& Info(Kind kind) { return kCatalogues[static_cast<std::size_t>(kind)]; }
constexpr const AsteroidFormInfo& Info(AsteroidForm form) { return kAsteroidForms[static_cast<std::size_t>(form)]; }

// "comet", "satellite", "asteroid" exactly; anything else is no kind.
constexpr std::optional<Kind> KindNamed(std::string_view name) {
    for (const Catalogue& c : kCatalogues)
        if (c.name == name)
            return c.kind;
    return std::nullopt;
}

// The stored asteroid type must match a form's type exactly, letter case included.
constexpr std::optional<AsteroidForm> FormForType(std::string_view type) {
    for (const AsteroidFormInfo& f : kAsteroidForms)
        if (f.type == type)
            return f.form;
    return std::nullopt;
}

}  // namespace orbitrove::catalog
