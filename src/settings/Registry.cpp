#include "settings/Registry.h"

#include <algorithm>
#include <cctype>

namespace orbitrove::settings {

namespace {

std::string Quoted(const char* text, const std::string& name) { return std::string(text) + " '" + name + "'"; }

[[noreturn]] void GetFailed(const std::string& name) { throw RegistryError(Quoted("Failed to get data for", name)); }
[[noreturn]] void SetFailed(const std::string& name) { throw RegistryError(Quoted("Failed to set data for", name)); }
[[noreturn]] void WrongType(const std::string& name) { throw RegistryError(Quoted("Invalid data type for", name)); }

}  // namespace

Registry::Registry(const StoreLocations& locations) : locations_(locations) {}

Registry::~Registry() { closeKey(); }

void Registry::setRootKey(RootKey root) {
    closeKey();
    if (root != root_)
        hive_.reset();
    root_ = root;
}

Hive& Registry::hive() {
    if (!hive_)
        hive_ = OpenHive(root_, locations_);
    return *hive_;
}

// Reads let a store's HiveError through: a store that cannot be opened or read is a fault to
// report with its file, not a missing key. A missing store reads as empty without one.
bool Registry::keyExists(const std::string& path) {
    const bool exists = hive().keyExists(path);
    // Full access rights: a store this process may only read refuses the open, key or no key.
    return (access_ == Access::Read || hive().writable()) && exists;
}

std::vector<std::string> Registry::subkeyNames(const std::string& path) {
    if (!keyExists(path))
        return {};
    return hive().subkeys(path);
}

bool Registry::openKey(const std::string& path, bool create) {
    closeKey();
    const bool exists = hive().keyExists(path);
    if ((!hive().writable() && (access_ == Access::Full || !exists)) || (!exists && !create))
        return false;
    try {
        if (!exists)
            hive().createKey(path);
    } catch (const HiveError&) {
        return false;  // as the open of a key that cannot be made
    }
    open_ = true;
    openPath_ = path;
    return true;
}

// Nothing to flush: every write was committed when it was made.
void Registry::closeKey() {
    open_ = false;
    openPath_.clear();
    copy_.reset();
}

void Registry::readAllValues() {
    if (open_)
        copy_ = hive().values(openPath_);
}

namespace {

bool IsAscii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Names compare without regard to letter case, as in the store; ASCII names only here.
bool SameAsciiName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::optional<Value> Registry::stored(const std::string& name) {
    // Names beyond ASCII compare as the store folds them (the Kelvin sign as "k"): asked of the
    // store itself.
    if (!copy_ || !IsAscii(name))
        return hive().value(openPath_, name);
    bool beyondAscii = false;
    for (const NamedValue& named : *copy_) {
        if (!IsAscii(named.name))
            beyondAscii = true;
        else if (SameAsciiName(named.name, name))
            return named.value;
    }
    if (beyondAscii)
        return hive().value(openPath_, name);
    return std::nullopt;
}

bool Registry::valueExists(const std::string& name) {
    if (!open_)
        return false;
    return stored(name).has_value();
}

std::string Registry::readString(const std::string& name) {
    if (!open_)
        return {};
    const std::optional<Value> stored = this->stored(name);
    if (!stored || stored->data.empty())
        return {};
    if (stored->type != ValueType::String && stored->type != ValueType::ExpandString)
        WrongType(name);
    std::string text(stored->data.begin(), stored->data.end());
    return text.substr(0, text.find('\0'));
}

std::int32_t Registry::readInteger(const std::string& name) {
    if (!open_)
        GetFailed(name);
    const std::optional<Value> stored = this->stored(name);
    if (!stored || stored->data.size() > 4)
        GetFailed(name);
    if (stored->type != ValueType::Dword)
        WrongType(name);
    // A short REG_DWORD fills the low bytes; the rest stay 0.
    std::uint32_t number = 0;
    for (std::size_t i = 0; i < stored->data.size(); ++i)
        number |= static_cast<std::uint32_t>(stored->data[i]) << (8 * i);
    return static_cast<std::int32_t>(number);
}

bool Registry::readBool(const std::string& name) { return readInteger(name) != 0; }

namespace {

void Write(Hive& hive, const std::string& path, const std::string& name, const Value& value) {
    try {
        hive.setValue(path, name, value);
    } catch (const HiveError&) {
        SetFailed(name);
    }
}

}  // namespace

void Registry::writeString(const std::string& name, const std::string& text) {
    if (!open_)
        SetFailed(name);
    copy_.reset();
    Value value{ValueType::String, std::vector<std::uint8_t>(text.begin(), text.end())};
    value.data.push_back(0);
    Write(hive(), openPath_, name, value);
}

void Registry::writeStrings(const std::vector<std::pair<std::string, std::string>>& values) {
    if (values.empty())
        return;
    if (!open_)
        SetFailed(values.front().first);
    copy_.reset();
    std::vector<NamedValue> named;
    named.reserve(values.size());
    for (const auto& [name, text] : values) {
        Value value{ValueType::String, std::vector<std::uint8_t>(text.begin(), text.end())};
        value.data.push_back(0);
        named.push_back({name, std::move(value)});
    }
    try {
        hive().setValues(openPath_, named);
    } catch (const HiveError&) {
        SetFailed(values.front().first);
    }
}

void Registry::writeInteger(const std::string& name, std::int32_t number) {
    if (!open_)
        SetFailed(name);
    copy_.reset();
    auto bits = static_cast<std::uint32_t>(number);
    Value value{ValueType::Dword, {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                                   static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)}};
    Write(hive(), openPath_, name, value);
}

void Registry::writeBool(const std::string& name, bool flag) { writeInteger(name, flag ? 1 : 0); }

}  // namespace orbitrove::settings
