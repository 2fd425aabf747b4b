#pragma once
// A registry root of a Wine prefix (user.reg for HKEY_CURRENT_USER, system.reg for
// HKEY_LOCAL_MACHINE), for the keys below one scope key.
//
// While no wineserver runs for the prefix, the file itself is read and written: under a lock on
// the prefix, with the wineserver's own lock held so that none starts meanwhile, and replaced
// whole through a rename, so nothing is half-written. While one runs, it owns the registry:
// reads come from one `wine reg export` of the scope per hive, writes go through `wine reg`.
// A wineserver that started while the file was written gets the write through `wine reg` too.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "settings/Hive.h"
#include "settings/Stores.h"
#include "settings/WineCalls.h"
#include "settings/posix/WineRegistryText.h"
#include "settings/posix/WineTool.h"

namespace orbitrove::settings {

class WineHive : public Hive {
public:
    // scope: the key below the root that this hive serves, e.g. "Software\\SkyMap Software".
    // calls: how `wine reg` is run, and how long it and the wait for the prefix may take.
    WineHive(std::filesystem::path prefix, RootKey root, std::string scope, WineCalls calls = {});

    bool writable() const override;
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
    using Reader = std::function<void(const WineRegistryText&)>;
    using Change = std::function<bool(WineRegistryText&)>;

    void read(const Reader& reader);
    // change applies the write to a file's text (false: nothing to do); args is the same write
    // as a `wine reg` command line.
    bool write(const std::string& path, const Change& change, const std::vector<std::string>& args);
    const WineRegistryText& fileText();
    void writeFile(const std::string& text);
    WineRegistryText exportScope();
    std::string wineKey(const std::string& path) const;
    WineToolResult wine(const std::vector<std::string>& args);

    std::filesystem::path prefix_;
    RootKey root_;
    std::string scope_;
    WineCalls calls_;
    std::filesystem::path file_;
    // The file as last read, and what identified it then (inode, size, change time).
    std::optional<WineRegistryText> cached_;
    ino_t cachedInode_ = 0;
    off_t cachedSize_ = -1;
    long long cachedTime_ = 0;
    // The scope as the running wineserver had it, with our own writes since.
    std::optional<WineRegistryText> snapshot_;
};

}  // namespace orbitrove::settings
