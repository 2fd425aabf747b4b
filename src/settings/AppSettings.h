#pragma once
// The applet's own settings below HKEY_CURRENT_USER\Software\Vantrell\Orbitrove, and the
// handlers that only store or restore them. Each function makes its own Registry from the
// locations it is given first: the callers are scattered handlers that already hold the
// program's locations, and a plain function keeps each of their calls one line.
#include <cstdint>
#include <optional>
#include <string>

#include "catalog/Catalogues.h"
#include "settings/Stores.h"

namespace orbitrove::settings {

namespace keys {
inline constexpr const char* kAppRoot = "Software\\Vantrell\\Orbitrove";
inline constexpr const char* kPath = "Software\\Vantrell\\Orbitrove\\Path";
inline constexpr const char* kCometUrl = catalog::kCometUrlKey.data();
inline constexpr const char* kSatelliteUrl = catalog::kSatelliteUrlKey.data();
inline constexpr const char* kAst = "Software\\Vantrell\\Orbitrove\\Ast";
inline constexpr const char* kFC = "Software\\Vantrell\\Orbitrove\\FC";
inline constexpr const char* kFD = "Software\\Vantrell\\Orbitrove\\FD";
}  // namespace keys

namespace values {
inline constexpr const char* kSetPath = "setpath";
inline constexpr const char* kCurrentUrl = catalog::kUrlValue.data();
inline constexpr const char* kAsteroidType = "type";
inline constexpr const char* kTopColour = "tc";
inline constexpr const char* kBottomColour = "bc";
inline constexpr const char* kBackgroundKind = "st";
inline constexpr const char* kCometSave = "ComSave";
inline constexpr const char* kSatelliteSave = "SatSave";
inline constexpr const char* kAsteroidSave = "AstSave";
}  // namespace values

// Colours as the window keeps them: 0x00BBGGRR.
using Colour = std::uint32_t;

enum class FloppyChoice { Comet, Satellite, Asteroid };

// What CheckFormspecs restores into; the applet's presenter implements it.
class FormspecsTarget {
public:
    virtual ~FormspecsTarget() = default;
    virtual void setGradientColours(Colour top, Colour bottom) = 0;
    // Bitmap kind (with its menu states) when true, gradient kind when false.
    virtual void setBackgroundBitmap(bool bitmap) = 0;
    // Sets the check box; a change runs the box's own click handler.
    virtual void setFloppyChecked(FloppyChoice choice, bool checked) = 0;
};

// "setpath" of "Path" when that key exists (missing value: empty); empty when it does not.
void CheckDownloadPath(const StoreLocations& locations, std::string& directory);

// Start-up restore: "FC" (created when missing) tc, bc, st all read before any is applied;
// then, when "FD" exists, ComSave, SatSave, AstSave applied one by one.
void CheckFormspecs(const StoreLocations& locations, FormspecsTarget& target);

// The close save: "FC" (created when missing) tc, bc, st in this order.
void SaveFormspecs(const StoreLocations& locations, Colour top, Colour bottom, bool bitmap);

// A floppy box changed: "FD" (created when missing), its own value only.
void StoreFloppyChoice(const StoreLocations& locations, FloppyChoice choice, bool checked);

// The "AstSave" read of the radio group: "FD" opened without creation, so a missing key or
// value gives "Failed to get data for 'AstSave'". The caller decides what the result does.
bool ReadAsteroidFloppyChoice(const StoreLocations& locations);

// The catalogue URL of the comet or satellite kind (its source key and value in the catalogue
// table), opened without creation: empty for a missing key or value. The asteroid kind has no
// one URL: std::invalid_argument.
std::string ReadCatalogUrl(const StoreLocations& locations, catalog::Kind kind);

// The stored asteroid type ("Ast", "type"); with create the key is made when missing.
std::string ReadAsteroidType(const StoreLocations& locations, bool createKey);

// ---- what the configuration panels read and write ----

// A catalogue URL as the configuration panel finds it: its key may be missing, or the key
// without the "current" value.
struct StoredUrl {
    bool keyExists = false;
    std::optional<std::string> url;
};
StoredUrl ReadStoredCatalogUrl(const StoreLocations& locations, catalog::Kind kind);

// "current" of the kind's URL key. The key is never created: a missing key fails the write.
void StoreCatalogUrl(const StoreLocations& locations, catalog::Kind kind, const std::string& url);

// "Ast" (created when missing) "type".
void StoreAsteroidType(const StoreLocations& locations, const std::string& type);

// "Path" (created when missing) "setpath". Stored as given, whether it exists or not.
void StoreDownloadPath(const StoreLocations& locations, const std::string& directory);

}  // namespace orbitrove::settings
