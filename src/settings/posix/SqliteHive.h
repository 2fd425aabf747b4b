#pragma once
// A registry root kept in one SQLite file.
//
// Every call does its work in at most one transaction, so an open key holds no lock: another
// access object (or process) may write the same store in between, and the next call sees it.
// The connection stays open between calls while the file is the same one (a store replaced
// under its name is opened anew): opening it and reading its schema cost more than most calls.
// Writes go through SQLite's rollback journal, so a crash leaves either the old or the new state.
#include <filesystem>
#include <memory>

#include "settings/Hive.h"

namespace orbitrove::settings {

class SqliteHive : public Hive {
public:
    // readOnly: refuse every write, whatever the file permissions say.
    SqliteHive(std::filesystem::path file, bool readOnly);
    ~SqliteHive() override;

    // Whether this process may write the store: the file (or, while it does not exist yet, the
    // nearest existing folder on its way) and the file's folder, for the journal, are writable.
    static bool MayWrite(const std::filesystem::path& file);

    const std::filesystem::path& file() const { return file_; }

    bool writable() const override { return writable_; }
    bool keyExists(const std::string& path) override;
    void createKey(const std::string& path) override;
    bool deleteKey(const std::string& path) override;
    std::optional<Value> value(const std::string& path, const std::string& name) override;
    void setValue(const std::string& path, const std::string& name, const Value& value) override;
    void setValues(const std::string& path, const std::vector<NamedValue>& values) override;
    bool deleteValue(const std::string& path, const std::string& name) override;
    std::vector<NamedValue> values(const std::string& path) override;
    std::vector<std::string> subkeys(const std::string& path) override;
    std::optional<std::string> storedPath(const std::string& path) override;

private:
    struct Connection;
    // The kept connection when it is to the file now under the name and opened for writing if
    // forWriting, else a new one (which creates the file for writing). Throws HiveError.
    Connection& connect(bool forWriting);
    template <class Result, class Read>
    Result readStore(Result fallback, Read read);
    template <class Change>
    auto writeStore(Change change);

    std::filesystem::path file_;
    std::unique_ptr<Connection> connection_;
    // The permissions allow writing; reads then open for writing too, so that SQLite can roll
    // back a journal a crashed writer left behind, even where a write is refused.
    bool permitted_;
    bool writable_;
};

// The form under which names compare: lower case (Unicode-aware where the C library knows the
// letters, ASCII at least). Exposed for the tools that sort names the same way.
std::string FoldCase(const std::string& text);

}  // namespace orbitrove::settings
