/*
 * Restores and saves the applet's settings, with a Registry made for the one call and gone when it
 * returns, so these functions share nothing but the store itself. Nobody looks at openKey's
 * result: a key that did not open shows at the next access, where readString gives an empty string
 * while readInteger, readBool and the writes throw RegistryError. Such a throw skips closeKey, and
 * the Registry's destructor closes the key instead.
 */
#include "settings/AppSettings.h"

#include <stdexcept>

#include "settings/Registry.h"

namespace orbitrove::settings {

namespace {

// The throw after the switch is reached by a number cast to FloppyChoice that matches no
// enumerator.
const char* FloppyValueName(FloppyChoice choice) {
    switch (choice) {
    case FloppyChoice::Comet: return values::kCometSave;
    case FloppyChoice::Satellite: return values::kSatelliteSave;
    case FloppyChoice::Asteroid: return values::kAsteroidSave;
    }
    throw std::invalid_argument("unknown floppy choice");
}

}  // namespace

void CheckDownloadPath(const StoreLocations& locations, std::string& directory) {
    Registry registry(locations);
    // keyExists asks for full access, so a store this process may only read also counts as having
    // no key and clears the directory.
    if (registry.keyExists(keys::kPath)) {
        registry.openKey(keys::kPath, false);
        directory = registry.readString(values::kSetPath);
        registry.closeKey();
    } else {
        directory.clear();
    }
}

void CheckFormspecs(const StoreLocations& locations, FormspecsTarget& target) {
    Registry registry(locations);
    // On a first start this makes an empty key; the read of "tc" then throws, and neither the
    // colours nor the floppy boxes further down are touched.
    registry.openKey(keys::kFC, true);
    // All three before any is applied: a missing one must leave the appearance as designed.
    const auto top = static_cast<Colour>(registry.readInteger(values::kTopColour));
    const auto bottom = static_cast<Colour>(registry.readInteger(values::kBottomColour));
    const bool bitmap = registry.readInteger(values::kBackgroundKind) != 0;
    target.setGradientColours(top, bottom);
    target.setBackgroundBitmap(bitmap);
    registry.closeKey();

    if (!registry.keyExists(keys::kFD))
        return;
    registry.openKey(keys::kFD, false);
    // One by one: a missing value leaves the boxes before it already set.
    for (FloppyChoice choice : {FloppyChoice::Comet, FloppyChoice::Satellite, FloppyChoice::Asteroid})
        target.setFloppyChecked(choice, registry.readBool(FloppyValueName(choice)));
    registry.closeKey();
}

void SaveFormspecs(const StoreLocations& locations, Colour top, Colour bottom, bool bitmap) {
    Registry registry(locations);
    registry.openKey(keys::kFC, true);
    // The cast keeps the bits, so the colour comes back unchanged: 0x00FF8000 is stored as the
    // bytes 00 80 FF 00, low byte first.
    registry.writeInteger(values::kTopColour, static_cast<std::int32_t>(top));
    registry.writeInteger(values::kBottomColour, static_cast<std::int32_t>(bottom));
    registry.writeInteger(values::kBackgroundKind, bitmap ? 1 : 0);
    registry.closeKey();
}

void StoreFloppyChoice(const StoreLocations& locations, FloppyChoice choice, bool checked) {
    Registry registry(locations);
    registry.openKey(keys::kFD, true);
    registry.writeBool(FloppyValueName(choice), checked);
    registry.closeKey();
}

bool ReadAsteroidFloppyChoice(const StoreLocations& locations) {
    Registry registry(locations);
    registry.openKey(keys::kFD, false);
    const bool wanted = registry.readBool(values::kAsteroidSave);
    registry.closeKey();
    return wanted;
}

namespace {

// The comet and satellite URL keys; the asteroid catalogue has one source per form instead.
std::string UrlKeyOf(catalog::Kind kind) {
    if (kind == catalog::Kind::Asteroid)
        throw std::invalid_argument("the asteroid catalogue has one source per form");
    return std::string(catalog::Info(kind).sourceKey);
}

}  // namespace

std::string ReadCatalogUrl(const StoreLocations& locations, catalog::Kind kind) {
    const catalog::Catalogue& info = catalog::Info(kind);
    // Worked out before the Registry is made, so the asteroid kind is refused without touching a
    // store.
    const std::string key = UrlKeyOf(kind);
    Registry registry(locations);
    registry.openKey(key, false);
    std::string url = registry.readString(std::string(info.sourceValue));
    registry.closeKey();
    return url;
}

std::string ReadAsteroidType(const StoreLocations& locations, bool createKey) {
    Registry registry(locations);
    // With createKey a mere read can leave a new, empty key behind; the type returned is empty
    // then, just as without it.
    registry.openKey(keys::kAst, createKey);
    std::string type = registry.readString(values::kAsteroidType);
    registry.closeKey();
    return type;
}

StoredUrl ReadStoredCatalogUrl(const StoreLocations& locations, catalog::Kind kind) {
    const std::string key = UrlKeyOf(kind);
    Registry registry(locations);
    StoredUrl stored;
    stored.keyExists = registry.keyExists(key);
    if (!stored.keyExists)
        return stored;
    registry.openKey(key, false);
    const std::string value(catalog::Info(kind).sourceValue);
    // Asked first because readString gives an empty string for a missing value and an empty one
    // alike; here the first leaves url unset and the second sets it to "".
    if (registry.valueExists(value))
        stored.url = registry.readString(value);
    registry.closeKey();
    return stored;
}

void StoreCatalogUrl(const StoreLocations& locations, catalog::Kind kind, const std::string& url) {
    const std::string key = UrlKeyOf(kind);
    Registry registry(locations);
    // When the key is missing nothing is open after this, and writeString throws RegistryError.
    registry.openKey(key, false);
    registry.writeString(std::string(catalog::Info(kind).sourceValue), url);
    registry.closeKey();
}

void StoreAsteroidType(const StoreLocations& locations, const std::string& type) {
    Registry registry(locations);
    registry.openKey(keys::kAst, true);
    registry.writeString(values::kAsteroidType, type);
    registry.closeKey();
}

void StoreDownloadPath(const StoreLocations& locations, const std::string& directory) {
    Registry registry(locations);
    registry.openKey(keys::kPath, true);
    registry.writeString(values::kSetPath, directory);
    registry.closeKey();
}

}  // namespace orbitrove::settings
