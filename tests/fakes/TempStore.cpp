#include "TempStore.h"

#include <cstring>
#include <random>
#include <stdexcept>

#include "TestStores.h"

namespace orbitrove::testing {

using settings::RootKey;
using settings::Value;
using settings::ValueType;

TempStore::TempStore() {
    std::random_device random;
    for (int attempt = 0; attempt < 16 && dir_.empty(); ++attempt) {
        const auto candidate = std::filesystem::temp_directory_path() / ("orbitrove-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate))
            dir_ = candidate;
    }
    if (dir_.empty())
        throw std::runtime_error("cannot create a temporary folder");
    locations_ = TestStoreLocations(dir_);
}

TempStore::~TempStore() {
    ClearTestStores(locations_);
    std::error_code ignored;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(dir_, ignored);
}

void TempStore::setRaw(RootKey root, const std::string& key, const std::string& name, const Value& value) {
    auto hive = WritableTestHive(root, locations_);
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

void TempStore::createKey(RootKey root, const std::string& key) { WritableTestHive(root, locations_)->createKey(key); }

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
