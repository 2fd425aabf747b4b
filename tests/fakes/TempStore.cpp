#include "TempStore.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace orbitrove::testing {

using settings::RootKey;
using settings::Value;
using settings::ValueType;

TempStore::TempStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orbitrove-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    dir_ = pattern;
    locations_.currentUser = dir_ / "registry" / "HKEY_CURRENT_USER.db";
    locations_.localMachine = dir_ / "machine" / "HKEY_LOCAL_MACHINE.db";
}

TempStore::~TempStore() {
    std::error_code ignored;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(dir_, ignored);
}

namespace {
// Arranging a test writes even where the applet may only read.
std::unique_ptr<settings::Hive> WritableHive(RootKey root, const settings::StoreLocations& locations) {
    settings::StoreLocations writable = locations;
    writable.currentUserReadOnly = false;
    writable.localMachineReadOnly = false;
    return settings::OpenHive(root, writable);
}
}  // namespace

void TempStore::setRaw(RootKey root, const std::string& key, const std::string& name, const Value& value) {
    auto hive = WritableHive(root, locations_);
    hive->createKey(key);
    hive->setValue(key, name, value);
}

void TempStore::setString(RootKey root, const std::string& key, const std::string& name, const std::string& text,
                          ValueType type) {
    Value value{type, std::vector<std::uint8_t>(text.begin(), text.end())};
    value.data.push_back(0);
    setRaw(root, key, name, value);
}

void TempStore::setDword(RootKey root, const std::string& key, const std::string& name, std::uint32_t number) {
    Value value{ValueType::Dword, std::vector<std::uint8_t>(4)};
    std::memcpy(value.data.data(), &number, 4);
    setRaw(root, key, name, value);
}

void TempStore::createKey(RootKey root, const std::string& key) { WritableHive(root, locations_)->createKey(key); }

bool TempStore::keyExists(RootKey root, const std::string& key) {
    return settings::OpenHive(root, locations_)->keyExists(key);
}

std::optional<Value> TempStore::value(RootKey root, const std::string& key, const std::string& name) {
    return settings::OpenHive(root, locations_)->value(key, name);
}

std::optional<std::string> TempStore::string(RootKey root, const std::string& key, const std::string& name) {
    auto stored = value(root, key, name);
    if (!stored || (stored->type != ValueType::String && stored->type != ValueType::ExpandString))
        return std::nullopt;
    std::string text(stored->data.begin(), stored->data.end());
    return text.substr(0, text.find('\0'));
}

std::optional<std::uint32_t> TempStore::dword(RootKey root, const std::string& key, const std::string& name) {
    auto stored = value(root, key, name);
    if (!stored || stored->type != ValueType::Dword || stored->data.size() != 4)
        return std::nullopt;
    std::uint32_t number = 0;
    std::memcpy(&number, stored->data.data(), 4);
    return number;
}

}  // namespace orbitrove::testing
