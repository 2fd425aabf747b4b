#pragma once
// The access object every handler makes for itself and releases before it returns.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "settings/Hive.h"
#include "settings/Stores.h"

namespace orbitrove::settings {

// One of "Failed to get data for '%s'", "Failed to set data for '%s'",
// "Invalid data type for '%s'", with the value name in place of %s.
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Registry {
public:
    // Root HKEY_CURRENT_USER, full access rights.
    explicit Registry(const StoreLocations& locations);
    ~Registry();  // closes the open key
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    void setRootKey(RootKey root);  // closes the open key
    RootKey rootKey() const { return root_; }

    // Full (the default) asks full access rights of every key, so a store this process may only
    // read refuses every open; Read opens keys for reading, for a caller that only reads (the
    // updater reading SkyMap Pro's App Paths key in a machine store a user may not write).
    enum class Access { Full, Read };
    void setAccess(Access access) { access_ = access; }

    // The reads below throw the store's HiveError, which names the store's file and its fault,
    // when the store exists but cannot be opened or read; a store not made yet reads as empty.

    // Opens the key with full access rights and closes it again; leaves no key open.
    bool keyExists(const std::string& path);
    // The names of the key's direct subkeys as the store keeps them; empty when keyExists would
    // say false, so a key this process may not open lists nothing.
    std::vector<std::string> subkeyNames(const std::string& path);
    // With create: creates the key and its missing parents, or opens it. Without: opens an
    // existing key. On failure nothing is open. Full access rights: a read-only store refuses.
    bool openKey(const std::string& path, bool create);
    void closeKey();
    bool hasOpenKey() const { return open_; }

    // Reads every value of the open key in one look at the store: the reads below then answer
    // from that copy until the key is closed or written. For a caller that reads many values of
    // one key at once (each read on its own would open the store again).
    void readAllValues();

    bool valueExists(const std::string& name);
    // Empty, without error, when no key is open, the value is missing or its size is 0;
    // "Invalid data type" for a non-string; ends at the first NUL.
    std::string readString(const std::string& name);
    std::int32_t readInteger(const std::string& name);
    bool readBool(const std::string& name);
    void writeString(const std::string& name, const std::string& text);
    // Several string values (name, text) of the open key in one change: all written or none.
    void writeStrings(const std::vector<std::pair<std::string, std::string>>& values);
    void writeInteger(const std::string& name, std::int32_t number);
    void writeBool(const std::string& name, bool flag);

private:
    Hive& hive();
    // The open key's value by name, from the copy readAllValues made when there is one.
    std::optional<Value> stored(const std::string& name);

    StoreLocations locations_;
    RootKey root_ = RootKey::CurrentUser;
    Access access_ = Access::Full;
    std::unique_ptr<Hive> hive_;
    bool open_ = false;
    std::string openPath_;
    std::optional<std::vector<NamedValue>> copy_;  // the open key's values, read at once
};

}  // namespace orbitrove::settings
