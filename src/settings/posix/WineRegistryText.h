#pragma once
// The text of Wine's registry files ("WINE REGISTRY Version 2": user.reg, system.reg) and of the
// .reg files `wine reg export` writes, as keys with typed values.
//
// A native file is kept as it was read, block by block: only the keys changed here are written
// anew, so whatever Wine stores that we do not model (timestamps, classes, links) survives.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "settings/Hive.h"

namespace orbitrove::settings {

class WineRegistryText {
public:
    // Parses a native file; HiveError when it is not one. source names the file in errors
    // ("user.reg line 12: ..."). Blocks that name one key are merged as Wine merges them on load.
    static WineRegistryText ParseNative(const std::string& text, const std::string& source = "Wine registry file");
    // Parses the UTF-8 text of an export; key names lose everything up to and including
    // rootPrefix ("HKEY_CURRENT_USER\\"). HiveError when it is not one.
    static WineRegistryText ParseExport(const std::string& text, const std::string& rootPrefix,
                                        const std::string& source = "wine reg export");

    std::string renderNative() const;

    bool keyExists(const std::string& path) const;
    void createKey(const std::string& path);
    bool deleteKey(const std::string& path);
    std::optional<Value> value(const std::string& path, const std::string& name) const;
    void setValue(const std::string& path, const std::string& name, const Value& value);
    bool deleteValue(const std::string& path, const std::string& name);
    std::vector<NamedValue> values(const std::string& path) const;
    std::vector<std::string> subkeys(const std::string& path) const;
    std::optional<std::string> storedPath(const std::string& path) const;

private:
    struct Key {
        std::string path;                // as stored, "\" between components
        std::string raw;                 // the block as read; empty once changed
        std::string header;              // after the name on its line: " 1797406331"
        std::vector<std::string> meta;   // "#time=..." and the like
        std::vector<NamedValue> values;  // parsed on first use
        std::size_t line = 0;            // of the block's first line in the file, for errors
        bool parsed = false;
        bool removed = false;
    };

    Key* find(const std::string& path);
    const Key* find(const std::string& path) const;
    Key& add(const std::string& path);
    const std::vector<NamedValue>& parsedValues(const Key& key) const;
    Key& changed(Key& key);
    void merge(Key& key, Key later);

    std::string header_;  // everything before the first key
    mutable std::vector<Key> keys_;
    std::unordered_map<std::u16string, std::size_t> index_;  // WineNameKey(path) -> keys_
    std::string source_;
    bool native_ = true;
};

// The form under which Wine's registry compares and orders key and value names: each UTF-16 unit
// on its own, in one case ('k' and 'K' match, the Kelvin sign U+212A stays apart from both).
std::u16string WineNameKey(const std::string& name);

// UTF-8 and the UTF-16 code units Wine's strings are made of.
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);

}  // namespace orbitrove::settings
