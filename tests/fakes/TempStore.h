#pragma once
// A temporary registry (both roots) and folder for one test; what it tests is given locations().
// The registry is the platform's own (TestStores.h).
#include <filesystem>
#include <string>

#include "settings/Hive.h"
#include "settings/Stores.h"

namespace orbitrove::testing {

class TempStore {
public:
    TempStore();
    ~TempStore();
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;

    // A scratch folder that lives as long as the store.
    const std::filesystem::path& dir() const { return dir_; }
    // The store's locations, to pass to what a test calls; a test may change them (for example
    // a read-only machine store) before passing them on.
    settings::StoreLocations& locations() { return locations_; }

    // Direct access for arranging and checking stored values.
    void setString(settings::RootKey root, const std::string& key, const std::string& name, const std::string& text,
                   settings::ValueType type = settings::ValueType::String);
    void setDword(settings::RootKey root, const std::string& key, const std::string& name, std::uint32_t number);
    void setRaw(settings::RootKey root, const std::string& key, const std::string& name, const settings::Value& value);
    void createKey(settings::RootKey root, const std::string& key);
    bool keyExists(settings::RootKey root, const std::string& key);
    std::optional<settings::Value> value(settings::RootKey root, const std::string& key, const std::string& name);
    // The value as a string (up to its first NUL), or nothing when missing or not a string.
    std::optional<std::string> string(settings::RootKey root, const std::string& key, const std::string& name);
    std::optional<std::uint32_t> dword(settings::RootKey root, const std::string& key, const std::string& name);

    // Shorthands for HKEY_CURRENT_USER.
    void setString(const std::string& key, const std::string& name, const std::string& text) {
        setString(settings::RootKey::CurrentUser, key, name, text);
    }
    void setDword(const std::string& key, const std::string& name, std::uint32_t number) {
        setDword(settings::RootKey::CurrentUser, key, name, number);
    }
    std::optional<std::string> string(const std::string& key, const std::string& name) {
        return string(settings::RootKey::CurrentUser, key, name);
    }
    std::optional<std::uint32_t> dword(const std::string& key, const std::string& name) {
        return dword(settings::RootKey::CurrentUser, key, name);
    }
    bool keyExists(const std::string& key) { return keyExists(settings::RootKey::CurrentUser, key); }

private:
    std::filesystem::path dir_;
    settings::StoreLocations locations_;
};

}  // namespace orbitrove::testing
