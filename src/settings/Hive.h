#pragma once
// Backend of the registry stand-in: keys by path, typed values of raw bytes.
//
// Key paths are relative to the hive's root and use "\" between components; the empty path is
// the root key itself. Key and value names compare without regard to letter case and keep the
// case they were created with. The empty value name is the key's default value.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orbitrove::settings {

// Registry value types with their Windows numbers, so that .reg files and the stores agree.
enum class ValueType : std::uint32_t {
    None = 0,
    String = 1,        // REG_SZ
    ExpandString = 2,  // REG_EXPAND_SZ
    Binary = 3,        // REG_BINARY
    Dword = 4,         // REG_DWORD (little-endian)
    DwordBigEndian = 5,
    Link = 6,
    MultiString = 7,   // REG_MULTI_SZ
    ResourceList = 8,
    FullResourceDescriptor = 9,
    ResourceRequirementsList = 10,
    Qword = 11,        // REG_QWORD
};

struct Value {
    ValueType type = ValueType::None;
    std::vector<std::uint8_t> data;  // strings: UTF-8 with their terminating NUL
    bool operator==(const Value&) const = default;
};

struct NamedValue {
    std::string name;  // as created
    Value value;
};

// A store that cannot be read or written (damaged file, no permission, a write to a read-only store).
class HiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Hive {
public:
    virtual ~Hive() = default;

    // False for a store opened for reading only.
    virtual bool writable() const = 0;

    virtual bool keyExists(const std::string& path) = 0;
    // Creates the key and every missing parent; an existing key is left as it is.
    virtual void createKey(const std::string& path) = 0;
    // Deletes the key with all its subkeys and values; false when it did not exist.
    virtual bool deleteKey(const std::string& path) = 0;

    // The value, or nothing when the key or the value is missing.
    virtual std::optional<Value> value(const std::string& path, const std::string& name) = 0;
    // Sets a value in an existing key (HiveError when the key is missing or the store read-only).
    virtual void setValue(const std::string& path, const std::string& name, const Value& value) = 0;
    // Several values of one key together: a store that flushes every change to the disk flushes
    // once for all of them (all set, or none when it fails).
    virtual void setValues(const std::string& path, const std::vector<NamedValue>& values) {
        for (const NamedValue& named : values)
            setValue(path, named.name, named.value);
    }
    virtual bool deleteValue(const std::string& path, const std::string& name) = 0;

    // The key's values in the order they were first set; empty for a missing key.
    virtual std::vector<NamedValue> values(const std::string& path) = 0;
    // The names of the key's direct subkeys as created, sorted without regard to case.
    virtual std::vector<std::string> subkeys(const std::string& path) = 0;
    // The key's full path with every component in the case it was created with.
    virtual std::optional<std::string> storedPath(const std::string& path) = 0;
};

}  // namespace orbitrove::settings
