#pragma once
// A registry root as Windows keeps it, through advapi32: SkyMap Pro's keys and Orbitrove's own
// both live in the real HKEY_CURRENT_USER; HKEY_LOCAL_MACHINE (the App Paths key) is read only,
// from its 32-bit view first and its 64-bit view after it.
// UTF-8 on this side, UTF-16 at the API.
#include <string>

#include "settings/Hive.h"
#include "settings/Stores.h"

namespace orbitrove::settings {

class Win32Hive : public Hive {
public:
    enum class Access { ReadOnly, ReadWrite };

    // Paths are taken below base (a key path under the root, "" for the root itself), so a test
    // can work in a key of its own.
    Win32Hive(RootKey root, Access access, std::string base = {});

    bool writable() const override { return access_ == Access::ReadWrite; }
    bool keyExists(const std::string& path) override;
    void createKey(const std::string& path) override;
    bool deleteKey(const std::string& path) override;
    std::optional<Value> value(const std::string& path, const std::string& name) override;
    void setValue(const std::string& path, const std::string& name, const Value& value) override;
    bool deleteValue(const std::string& path, const std::string& name) override;
    std::vector<NamedValue> values(const std::string& path) override;
    std::vector<std::string> subkeys(const std::string& path) override;
    std::optional<std::string> storedPath(const std::string& path) override;

private:
    std::string fullPath(const std::string& path) const;
    void requireWritable(const std::string& path) const;
    // storedPath walked in one registry view (a REGSAM flag).
    std::optional<std::string> storedPathInView(unsigned long view, const std::string& path);

    RootKey root_;
    Access access_;
    std::string base_;
};

}  // namespace orbitrove::settings
