#pragma once
// The store's tables inside an open SQLite connection: the plumbing that SqliteHive (one store,
// its connection kept between calls) and StoreTransaction (several stores attached to one
// connection) share. Internal to the settings folder.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "settings/Hive.h"

namespace orbitrove::settings::sqlite {

[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& what);

class Database {
public:
    Database(const std::filesystem::path& file, int flags);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const char* sql);
    void exec(const std::string& sql) { exec(sql.c_str()); }
    // Ends a failed transaction; the failure being reported matters more than this one.
    void rollbackQuietly() noexcept;
    [[noreturn]] void fail();
    sqlite3* handle() { return db_; }
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement(Database& db, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& text);
    Statement& bind(int index, std::int64_t number);
    Statement& bind(int index, const std::vector<std::uint8_t>& bytes);
    // True while a row is available.
    bool step();
    void run();
    std::string text(int column);
    std::int64_t integer(int column);
    std::vector<std::uint8_t> blob(int column);

private:
    void check(int rc);
    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs body in the transaction that begin opens and commits it; rolls it back when body or the
// commit throws. body's result is the result.
template <class Body>
auto InTransaction(Database& db, const char* begin, Body body) {
    db.exec(begin);
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            db.exec("COMMIT");
        } else {
            auto result = body();
            db.exec("COMMIT");
            return result;
        }
    } catch (...) {
        db.rollbackQuietly();
        throw;
    }
}

// The key paths as the tables hold them.
std::vector<std::string> Components(const std::string& path);
std::string FoldedPath(const std::string& path);

// One store's tables in the connection, under a schema name ("main" or the name it was
// attached as). The caller runs every call inside a transaction.
class StoreTables {
public:
    // schema is one of our own fixed names, never outside text: it is put into the SQL as it is.
    StoreTables(Database& db, std::string schema, std::filesystem::path file);
    const std::filesystem::path& file() const { return file_; }

    // Whether the file already holds the store's tables; a fresh (empty) database does not.
    // Anything else (not SQLite, another program's database, half the tables) is a damaged store.
    bool hasTables();
    void createTables();
    // Makes the tables unless they are there (damaged stores still raise).
    void ensureTables();

    bool keyExists(const std::string& path);
    void createKey(const std::string& path);
    bool deleteKey(const std::string& path);
    std::optional<Value> value(const std::string& path, const std::string& name);
    void setValue(const std::string& path, const std::string& name, const Value& value);
    bool deleteValue(const std::string& path, const std::string& name);
    std::vector<NamedValue> values(const std::string& path);
    std::vector<std::string> subkeys(const std::string& path);
    std::optional<std::string> storedPath(const std::string& path);

private:
    std::string table(const char* name) const { return schema_ + "." + name; }
    bool keyExistsFolded(const std::string& folded);

    Database& db_;
    std::string schema_;
    std::filesystem::path file_;
};

}  // namespace orbitrove::settings::sqlite
