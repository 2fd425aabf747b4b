/*
 * Keeps a tree of registry keys and values in two SQLite tables, on top of thin wrappers that turn
 * SQLite errors into HiveError. A path is split at backslashes and folded before it reaches the
 * SQL, so lookups ignore case while the names as created are kept beside the folded form. The key
 * and value calls expect the tables to exist, so ensureTables or hasTables has to come first.
 * Statements borrow the connection, which must outlive them.
 */
#include "settings/posix/SqliteTables.h"

#include "settings/posix/SqliteHive.h"

namespace orbitrove::settings::sqlite {

namespace {

namespace stdfs = std::filesystem;

// Long enough to ride out another writer's commit, short enough not to freeze the window.
constexpr int kBusyTimeoutMs = 2000;
// "ORBR" in the file header, so a foreign SQLite file is not taken for a store.
constexpr std::int64_t kApplicationId = 0x4F524252;

// Joins the first count components, so count must not exceed parts.size(). Software, App, Main
// with a count of 2 and folding gives software\app.
std::string Join(const std::vector<std::string>& parts, std::size_t count, bool fold) {
    std::string joined;
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            joined += '\\';
        joined += fold ? FoldCase(parts[i]) : parts[i];
    }
    return joined;
}

}  // namespace

void Fail(const stdfs::path& file, const std::string& what) {
    throw HiveError("registry store " + file.string() + ": " + what);
}

// ---- Database, Statement -----------------------------------------------------------------------

Database::Database(const stdfs::path& file, int flags) : file_(file) {
    int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and the message lives in it.
        // It is copied before the handle is closed; the destructor does not run after this throw.
        std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        Fail(file_, message);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

Database::~Database() { sqlite3_close_v2(db_); }

void Database::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        Fail(file_, message);
    }
}

void Database::rollbackQuietly() noexcept {
    // Autocommit is off only inside a transaction. SQLite ends a transaction by itself after some
    // errors, such as a full disk, and a ROLLBACK would then be an error of its own.
    if (!sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Database::fail() { Fail(file_, sqlite3_errmsg(db_)); }

Statement::Statement(Database& db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
        db.fail();
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, const std::string& text) {
    // Parameters count from 1, columns from 0. SQLITE_TRANSIENT makes SQLite copy the text, so
    // callers may bind temporaries such as the result of FoldedPath and step later.
    check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind(int index, std::int64_t number) {
    check(sqlite3_bind_int64(stmt_, index, number));
    return *this;
}

Statement& Statement::bind(int index, const std::vector<std::uint8_t>& bytes) {
    // A zero-length blob, not NULL: an empty value is still a value.
    static const std::uint8_t none = 0;
    check(sqlite3_bind_blob(stmt_, index, bytes.empty() ? &none : bytes.data(), static_cast<int>(bytes.size()),
                            SQLITE_TRANSIENT));
    return *this;
}

bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    db_.fail();
}

void Statement::run() {
    while (step()) {
    }
}

std::string Statement::text(int column) {
    // The text is fetched before its length, because sqlite3_column_text may convert the column
    // and sqlite3_column_bytes then gives the converted size. An SQL NULL becomes an empty string.
    auto data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

std::int64_t Statement::integer(int column) { return sqlite3_column_int64(stmt_, column); }

std::vector<std::uint8_t> Statement::blob(int column) {
    auto data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
    auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
    return data ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>();
}

void Statement::check(int rc) {
    if (rc != SQLITE_OK)
        db_.fail();
}

// ---- Key paths ---------------------------------------------------------------------------------

// Empty components (leading, trailing or doubled "\") are dropped.
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The last component moves start one past path.size(), which ends the loop. \Software\\App
    // gives Software and App; an empty path gives no components and so names the root.
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string FoldedPath(const std::string& path) {
    auto parts = Components(path);
    return Join(parts, parts.size(), true);
}

// ---- StoreTables -------------------------------------------------------------------------------

StoreTables::StoreTables(Database& db, std::string schema, stdfs::path file)
    : db_(db), schema_(std::move(schema)), file_(std::move(file)) {}

// Counts the schema's entries and, among them, the two tables; count skips the NULL that CASE
// yields for other rows. No entries and an id of 0 mean a fresh file, so an id without tables
// already raises.
bool StoreTables::hasTables() {
    Statement query(db_, "SELECT count(*), count(CASE WHEN type = 'table' AND name IN ('keys', 'vals') THEN 1 END)"
                         " FROM " + table("sqlite_master"));
    std::int64_t entries = 0;
    std::int64_t ours = 0;
    if (query.step())
        entries = query.integer(0), ours = query.integer(1);
    Statement idQuery(db_, "PRAGMA " + schema_ + ".application_id");
    std::int64_t id = idQuery.step() ? idQuery.integer(0) : 0;
    if (entries == 0 && id == 0)
        return false;
    if (ours != 2 || id != kApplicationId)
        Fail(file_, "not a registry store");
    return true;
}

// Fails if the tables exist, so ensureTables asks first. The id is stored in the database file and
// rolls back together with the tables.
void StoreTables::createTables() {
    db_.exec("PRAGMA " + schema_ + ".application_id = " + std::to_string(kApplicationId));
    db_.exec(
        // folded: the lower-cased full path that lookups use; path: as created.
        "CREATE TABLE " + table("keys") + " (folded TEXT PRIMARY KEY, name TEXT NOT NULL, path TEXT NOT NULL,"
        "                   parent TEXT NOT NULL);"
        "CREATE INDEX " + table("keys_parent") + " ON keys (parent);"
        // id keeps the order in which values were first set.
        "CREATE TABLE " + table("vals") + " (id INTEGER PRIMARY KEY AUTOINCREMENT, key TEXT NOT NULL,"
        "                   folded TEXT NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
        "                   UNIQUE (key, folded));");
}

void StoreTables::ensureTables() {
    if (!hasTables())
        createTables();
}

bool StoreTables::keyExistsFolded(const std::string& folded) {
    if (folded.empty())
        return true;  // the root key always exists
    Statement query(db_, "SELECT 1 FROM " + table("keys") + " WHERE folded = ?");
    return query.bind(1, folded).step();
}

bool StoreTables::keyExists(const std::string& path) { return keyExistsFolded(FoldedPath(path)); }

// Walks from the top component down and adds each missing level. With SOFTWARE stored, creating
// Software\App finds software, takes over its stored spelling, and inserts a row with folded
// software\app, path SOFTWARE\App and parent software. Existing keys keep their spelling, and an
// empty path adds nothing.
void StoreTables::createKey(const std::string& path) {
    auto parts = Components(path);
    std::string parentFolded;
    std::string parentPath;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string folded = Join(parts, i + 1, true);
        Statement find(db_, "SELECT path FROM " + table("keys") + " WHERE folded = ?");
        if (find.bind(1, folded).step()) {
            parentPath = find.text(0);
        } else {
            std::string stored = parentPath.empty() ? parts[i] : parentPath + '\\' + parts[i];
            Statement insert(db_, "INSERT INTO " + table("keys") + " (folded, name, path, parent) VALUES (?, ?, ?, ?)");
            insert.bind(1, folded).bind(2, parts[i]).bind(3, stored).bind(4, parentFolded).run();
            parentPath = stored;
        }
        parentFolded = folded;
    }
}

bool StoreTables::deleteKey(const std::string& path) {
    std::string folded = FoldedPath(path);
    if (folded.empty())
        Fail(file_, "a root key cannot be deleted");
    if (!keyExistsFolded(folded))
        return false;
    // Everything below the key sorts between "key\" and "key]" ("]" follows "\").
    std::string from = folded + '\\';
    // The default comparison is bytewise, so for software\app the range holds software\app\main
    // but neither software\app2 nor software\apple, which a plain prefix match would also take.
    std::string to = folded + ']';
    Statement values(db_, "DELETE FROM " + table("vals") + " WHERE key = ? OR (key >= ? AND key < ?)");
    values.bind(1, folded).bind(2, from).bind(3, to).run();
    Statement keys(db_, "DELETE FROM " + table("keys") + " WHERE folded = ? OR (folded >= ? AND folded < ?)");
    keys.bind(1, folded).bind(2, from).bind(3, to).run();
    return true;
}

std::optional<Value> StoreTables::value(const std::string& path, const std::string& name) {
    Statement query(db_, "SELECT type, data FROM " + table("vals") + " WHERE key = ? AND folded = ?");
    if (!query.bind(1, FoldedPath(path)).bind(2, FoldCase(name)).step())
        return std::nullopt;
    return Value{static_cast<ValueType>(query.integer(0)), query.blob(1)};
}

void StoreTables::setValue(const std::string& path, const std::string& name, const Value& value) {
    std::string folded = FoldedPath(path);
    // Missing keys are not created here. The tables declare no foreign key, so without this check
    // a value could be stored under a key that the keys table does not list.
    if (!keyExistsFolded(folded))
        Fail(file_, "the key '" + path + "' does not exist");
    // An existing value keeps its place in the order and the case of its name.
    Statement upsert(db_, "INSERT INTO " + table("vals") +
                              " (key, folded, name, type, data) VALUES (?, ?, ?, ?, ?)"
                              " ON CONFLICT (key, folded) DO UPDATE SET type = excluded.type, data = excluded.data");
    // ON CONFLICT updates the row in place and so keeps its id; replacing the row would assign a
    // new id and move the value to the end of values().
    upsert.bind(1, folded)
        .bind(2, FoldCase(name))
        .bind(3, name)
        .bind(4, static_cast<std::int64_t>(value.type))
        .bind(5, value.data)
        .run();
}

bool StoreTables::deleteValue(const std::string& path, const std::string& name) {
    Statement erase(db_, "DELETE FROM " + table("vals") + " WHERE key = ? AND folded = ?");
    erase.bind(1, FoldedPath(path)).bind(2, FoldCase(name)).run();
    // sqlite3_changes reports on the last finished DELETE, so it is read before another statement
    // runs. UNIQUE (key, folded) makes it 0 or 1.
    return sqlite3_changes(db_.handle()) > 0;
}

// A missing key gives an empty list, just like a key without values. A value that is deleted and
// set again gets a new id and comes last.
std::vector<NamedValue> StoreTables::values(const std::string& path) {
    std::string folded = FoldedPath(path);
    std::vector<NamedValue> found;
    if (!keyExistsFolded(folded))
        return found;
    Statement query(db_, "SELECT name, type, data FROM " + table("vals") + " WHERE key = ? ORDER BY id");
    query.bind(1, folded);
    while (query.step())
        found.push_back({query.text(0), Value{static_cast<ValueType>(query.integer(1)), query.blob(2)}});
    return found;
}

// The parent column holds the folded path one level up, so only direct children are found.
// Top-level keys have an empty parent, so an empty path lists them.
std::vector<std::string> StoreTables::subkeys(const std::string& path) {
    std::vector<std::string> names;
    Statement query(db_, "SELECT name FROM " + table("keys") + " WHERE parent = ? ORDER BY folded, name");
    query.bind(1, FoldedPath(path));
    while (query.step())
        names.push_back(query.text(0));
    return names;
}

// Gives the spelling used at creation, such as SOFTWARE\App for software\app. The root gives an
// empty string, a missing key nullopt.
std::optional<std::string> StoreTables::storedPath(const std::string& path) {
    std::string folded = FoldedPath(path);
    if (folded.empty())
        return std::string();
    Statement query(db_, "SELECT path FROM " + table("keys") + " WHERE folded = ?");
    if (!query.bind(1, folded).step())
        return std::nullopt;
    return query.text(0);
}

}  // namespace orbitrove::settings::sqlite
