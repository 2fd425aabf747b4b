/*
 * Keeps a registry hive in one SQLite file: the table keys has a row per key below the root, the
 * table vals a row per value. Lookups go by case-folded paths and names, while the spelling used
 * at creation sits in columns of its own. Reads pass through ReadStore and changes through
 * WriteStore; both open a connection for the one call, check that the file is a store and run the
 * work in a single transaction. The first change makes the file and its tables, and until then
 * reads answer as for an empty store. SQLite's errors come out as HiveError with the file's name.
 */
#include "settings/SqliteHive.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cwctype>
#include <locale.h>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

#include "settings/Utf8.h"

namespace orbitrove::settings {

namespace {

namespace fs = std::filesystem;

// Long enough to ride out another writer's commit, short enough not to freeze the window.
constexpr int kBusyTimeoutMs = 2000;
// "ORBR" in the file header, so a foreign SQLite file is not taken for a store.
constexpr std::int64_t kApplicationId = 0x4F524252;

// ---- Case folding ------------------------------------------------------------------------------

locale_t Utf8Locale() {
    // Made once and kept for the life of the process. A fixed locale keeps the folding independent
    // of the user's language, which matters because folded names are stored in the file. Where the
    // system lacks this locale the result is null, and FoldCase leaves letters beyond ASCII as
    // they are.
    static locale_t locale = [] {
        locale_t made = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return made;
    }();
    return locale;
}

// ---- Key paths ---------------------------------------------------------------------------------

// The components of a key path; empty components (leading, trailing or doubled "\") are dropped.
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Start may equal the size for one last round, which adds nothing. For "A\\B\" (5 characters)
    // start goes 0, 2, 3, 5, 6 and the parts are "A" and "B".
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

// Joins the first count components, which must not exceed the number of parts. A smaller count
// gives an ancestor: "Software" and "Vantrell" with count 1 and fold give "software".
std::string Join(const std::vector<std::string>& parts, std::size_t count, bool fold) {
    std::string joined;
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            joined += '\\';
        joined += fold ? FoldCase(parts[i]) : parts[i];
    }
    return joined;
}

// The form both tables are searched by: "\Software\\FD\" becomes "software\fd", and the root
// becomes the empty string.
std::string FoldedPath(const std::string& path) {
    auto parts = Components(path);
    return Join(parts, parts.size(), true);
}

// ---- SQLite ------------------------------------------------------------------------------------

[[noreturn]] void Fail(const fs::path& file, const std::string& what) {
    throw HiveError("registry store " + file.string() + ": " + what);
}

class Statement;

// Owns one connection, closed by the destructor; a copy would close it a second time. Statements
// keep a reference to their Database, so it has to outlive them.
class Database {
public:
    Database(const fs::path& file, int flags) : file_(file) {
        int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite usually hands out a handle even when the open fails, and that handle holds
            // the message. It has to be closed here, since the destructor does not run for a
            // constructor that throws.
            std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close_v2(db_);
            db_ = nullptr;
            Fail(file_, message);
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    }
    ~Database() { sqlite3_close_v2(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            // Copied before the free, because the text is SQLite's own allocation and Fail does
            // not return.
            std::string message = error ? error : sqlite3_errmsg(db_);
            sqlite3_free(error);
            Fail(file_, message);
        }
    }
    // Ends a failed transaction; the failure being reported matters more than this one.
    void rollbackQuietly() noexcept {
        // Autocommit is on when no transaction is open, for instance after SQLite has rolled back
        // by itself on a full disk; a ROLLBACK would then be an error of its own.
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    [[noreturn]] void fail() { Fail(file_, sqlite3_errmsg(db_)); }
    sqlite3* handle() { return db_; }

private:
    fs::path file_;
    sqlite3* db_ = nullptr;
};

// Owns one prepared statement. Parameters count from 1 and result columns from 0; bind returns the
// statement so that calls can be chained.
class Statement {
public:
    Statement(Database& db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK)
            db.fail();
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's string may be a
        // temporary.
        check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int index, std::int64_t number) {
        check(sqlite3_bind_int64(stmt_, index, number));
        return *this;
    }
    Statement& bind(int index, const std::vector<std::uint8_t>& bytes) {
        // A zero-length blob, not NULL: an empty value is still a value.
        static const std::uint8_t none = 0;
        // The data pointer of an empty vector may be null, which SQLite would bind as NULL and the
        // NOT NULL data column would refuse.
        check(sqlite3_bind_blob(stmt_, index, bytes.empty() ? &none : bytes.data(), static_cast<int>(bytes.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    // True while a row is available.
    bool step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // Every other code ends here as a HiveError, among them a lock still held by another
        // process when the busy timeout has run out.
        db_.fail();
    }
    void run() {
        while (step()) {
        }
    }
    std::string text(int column) {
        // The text is fetched before its size, because sqlite3_column_bytes reports the length of
        // the form last converted to. A NULL column gives an empty string.
        auto data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
    }
    std::int64_t integer(int column) { return sqlite3_column_int64(stmt_, column); }
    std::vector<std::uint8_t> blob(int column) {
        // SQLite returns a null pointer for a zero-length blob, so an empty value comes back as an
        // empty vector.
        auto data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
        auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
        return data ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>();
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK)
            db_.fail();
    }
    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

std::int64_t ApplicationId(Database& db) {
    Statement query(db, "PRAGMA application_id");
    return query.step() ? query.integer(0) : 0;
}

// Whether the file already holds the store's tables; a fresh (empty) database does not.
// Anything else (not SQLite, another program's database, half the tables) is a damaged store.
bool HasTables(Database& db, const fs::path& file) {
    // The first count takes in indexes and SQLite's internal tables as well, so a sound store has
    // more than 2 entries; the second count alone is held to 2. A file that is not a database
    // fails in this query.
    Statement query(db,
                    "SELECT count(*), count(CASE WHEN type = 'table' AND name IN ('keys', 'vals') THEN 1 END)"
                    " FROM sqlite_master");
    std::int64_t entries = 0;
    std::int64_t ours = 0;
    if (query.step())
        entries = query.integer(0), ours = query.integer(1);
    std::int64_t id = ApplicationId(db);
    // An application id on a file without tables is not a fresh database, so it goes on to the
    // check below and is refused.
    if (entries == 0 && id == 0)
        return false;
    if (ours != 2 || id != kApplicationId)
        Fail(file, "not a registry store");
    return true;
}

// Runs body in the transaction that begin opens and commits it; rolls it back when body or the
// commit throws. body's result is the result.
template <class Body>
auto InTransaction(Database& db, const char* begin, Body body) {
    // Outside the try, since a begin that fails leaves nothing to roll back.
    db.exec(begin);
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            db.exec("COMMIT");
        } else {
            // Statements are locals of body and are finalized before the COMMIT. The result
            // therefore has to own its data and not point into SQLite's memory.
            auto result = body();
            db.exec("COMMIT");
            return result;
        }
    } catch (...) {
        db.rollbackQuietly();
        throw;
    }
}

void CreateTables(Database& db) {
    db.exec(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
    db.exec(
        // folded: the lower-cased full path that lookups use; path: as created.
        "CREATE TABLE keys (folded TEXT PRIMARY KEY, name TEXT NOT NULL, path TEXT NOT NULL,"
        "                   parent TEXT NOT NULL);"
        "CREATE INDEX keys_parent ON keys (parent);"
        // id keeps the order in which values were first set.
        "CREATE TABLE vals (id INTEGER PRIMARY KEY AUTOINCREMENT, key TEXT NOT NULL, folded TEXT NOT NULL,"
        "                   name TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
        "                   UNIQUE (key, folded));");
}

bool KeyExistsIn(Database& db, const std::string& folded) {
    if (folded.empty())
        return true;  // the root key always exists
    Statement query(db, "SELECT 1 FROM keys WHERE folded = ?");
    return query.bind(1, folded).step();
}

}  // namespace

// Folds one code point at a time. The results are stored in the folded columns, so under changed
// rules existing rows whose names now fold differently would no longer be found.
std::string FoldCase(const std::string& text) {
    std::string folded;
    folded.reserve(text.size());
    locale_t locale = Utf8Locale();
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
            ++i;
            continue;
        }
        char32_t cp = 0;
        std::size_t length = DecodeUtf8(text, i, cp);
        if (length == 0) {
            folded += static_cast<char>(c);  // not UTF-8: compared as it is
            ++i;
            continue;
        }
        if (locale)
            cp = static_cast<char32_t>(::towlower_l(static_cast<wint_t>(cp), locale));
        AppendUtf8(folded, cp);
        // Moves by the bytes read, not by those written, as the two can differ: the Kelvin sign is
        // 3 bytes long and folds to the 1-byte "k".
        i += length;
    }
    return folded;
}

// ---- SqliteHive --------------------------------------------------------------------------------

namespace {

// For folders: making a file in one takes both write and search permission.
bool Writable(const fs::path& path) { return ::access(path.c_str(), W_OK | X_OK) == 0; }

// Runs a read in one transaction so that its queries see one state. A missing file or a file
// without the tables yet reads as an empty store: fallback is the result then.
template <class Result, class Read>
Result ReadStore(const fs::path& file, bool permitted, Result fallback, Read read) {
    std::error_code error;
    if (!fs::exists(file, error)) {
        // Keeps a path that could not be looked at apart from a missing file, which is no error.
        if (error)
            Fail(file, error.message());
        return fallback;
    }
    // Goes by what the file system permits, not by writable_: a read-write connection can roll
    // back the journal of a writer that crashed, which a read-only one cannot. Without
    // SQLITE_OPEN_CREATE, a file that vanishes after the check above is an error and is not made
    // anew by a read.
    Database db(file, permitted ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
    return InTransaction(db, "BEGIN", [&]() -> Result { return HasTables(db, file) ? read(db) : std::move(fallback); });
}

}  // namespace

// The access rights are found once, here. Members are initialised in the order of their
// declaration, so file_ must be declared before permitted_, and permitted_ before writable_.
SqliteHive::SqliteHive(std::filesystem::path file, bool readOnly)
    : file_(std::move(file)), permitted_(MayWrite(file_)), writable_(!readOnly && permitted_) {}

bool SqliteHive::MayWrite(const std::filesystem::path& file) {
    std::error_code error;
    // Made absolute because a bare file name has an empty parent path, which could not be tested
    // below.
    fs::path absolute = fs::absolute(file, error);
    if (error)
        return false;
    // The folder counts too, since SQLite creates its journal next to the database.
    if (fs::exists(absolute, error))
        return ::access(absolute.c_str(), R_OK | W_OK) == 0 && Writable(absolute.parent_path());
    // Not there yet: it can be made when the nearest existing folder on its way is writable.
    for (fs::path folder = absolute.parent_path();; folder = folder.parent_path()) {
        // The first folder found decides: for /a/b/c/store with only /a present, /a is tested. If
        // the nearest existing entry is a plain file, no folder can be made below it and the
        // answer is false.
        if (fs::exists(folder, error))
            return fs::is_directory(folder, error) && Writable(folder);
        // The parent of the file system's root is the root itself, so this ends the climb.
        if (folder == folder.parent_path())
            return false;
    }
}

namespace {

// Runs a change in one write transaction, creating the file and its folders when needed.
template <class Change>
auto WriteStore(const fs::path& file, bool writable, Change change) {
    // Tested before anything is made, so a refused change leaves no folder or file behind.
    if (!writable)
        Fail(file, "the store is read-only");
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    if (error)
        Fail(file, error.message());
    Database db(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // IMMEDIATE takes the write lock up front, so a busy store is waited for (busy timeout)
    // instead of failing half-way through the change.
    return InTransaction(db, "BEGIN IMMEDIATE", [&] {
        // The write lock is already held, so of two processes making the same store at once, the
        // second waits and then finds the tables there.
        if (!HasTables(db, file))
            CreateTables(db);
        return change(db);
    });
}

}  // namespace

bool SqliteHive::keyExists(const std::string& path) {
    std::string folded = FoldedPath(path);
    // The fallback is true for the root alone, which exists even without a file.
    return ReadStore(file_, permitted_, folded.empty(), [&](Database& db) { return KeyExistsIn(db, folded); });
}

void SqliteHive::createKey(const std::string& path) {
    auto parts = Components(path);
    if (parts.empty()) {
        // There is nothing to write for the root, yet a read-only store refuses it like any other
        // key.
        if (!writable_)
            Fail(file_, "the store is read-only");
        return;  // the root key always exists
    }
    WriteStore(file_, writable_, [&](Database& db) {
        std::string parentFolded;
        std::string parentPath;
        // Walks from the top down and adds what is missing: "Software\Ast" looks for "software",
        // then for "software\ast" with the parent "software". All of it is one transaction, so a
        // failure leaves no part of the path behind.
        for (std::size_t i = 0; i < parts.size(); ++i) {
            std::string folded = Join(parts, i + 1, true);
            Statement find(db, "SELECT path FROM keys WHERE folded = ?");
            if (find.bind(1, folded).step()) {
                // An existing ancestor keeps its spelling: with "Software" stored, creating
                // "SOFTWARE\New" records the path "Software\New".
                parentPath = find.text(0);
            } else {
                std::string stored = parentPath.empty() ? parts[i] : parentPath + '\\' + parts[i];
                Statement insert(db, "INSERT INTO keys (folded, name, path, parent) VALUES (?, ?, ?, ?)");
                insert.bind(1, folded).bind(2, parts[i]).bind(3, stored).bind(4, parentFolded).run();
                parentPath = stored;
            }
            // Keys at the top keep the empty parent of the first round, which is what subkeys asks
            // for when given the root.
            parentFolded = folded;
        }
    });
}

bool SqliteHive::deleteKey(const std::string& path) {
    std::string folded = FoldedPath(path);
    if (folded.empty())
        Fail(file_, "a root key cannot be deleted");
    if (!writable_)
        Fail(file_, "the store is read-only");
    if (!keyExists(path))
        return false;  // no need to create the file for nothing
    return WriteStore(file_, writable_, [&](Database& db) {
        // Asked again under the write lock, since another process may have deleted the key after
        // the check above.
        if (!KeyExistsIn(db, folded))
            return false;
        // Everything below the key sorts between "key\" and "key]" ("]" follows "\").
        std::string from = folded + '\\';
        // For "a\b" the range runs from "a\b\" up to "a\b]": it takes in "a\b\c" but not the
        // sibling "a\bc", because "c" sorts after "]". The key itself lies outside the range and
        // is matched by the equality test.
        std::string to = folded + ']';
        Statement values(db, "DELETE FROM vals WHERE key = ? OR (key >= ? AND key < ?)");
        values.bind(1, folded).bind(2, from).bind(3, to).run();
        Statement keys(db, "DELETE FROM keys WHERE folded = ? OR (folded >= ? AND folded < ?)");
        keys.bind(1, folded).bind(2, from).bind(3, to).run();
        return true;
    });
}

std::optional<Value> SqliteHive::value(const std::string& path, const std::string& name) {
    std::string folded = FoldedPath(path);
    return ReadStore(file_, permitted_, std::optional<Value>(), [&](Database& db) -> std::optional<Value> {
        Statement query(db, "SELECT type, data FROM vals WHERE key = ? AND folded = ?");
        // One step is enough, as key and folded are unique together. A missing key has no rows
        // either, so it needs no check of its own.
        if (!query.bind(1, folded).bind(2, FoldCase(name)).step())
            return std::nullopt;
        return Value{static_cast<ValueType>(query.integer(0)), query.blob(1)};
    });
}

void SqliteHive::setValue(const std::string& path, const std::string& name, const Value& value) {
    std::string folded = FoldedPath(path);
    WriteStore(file_, writable_, [&](Database& db) {
        // The root passes although it has no row in keys. The throw rolls back the whole
        // transaction, including tables WriteStore has just made.
        if (!KeyExistsIn(db, folded))
            Fail(file_, "the key '" + path + "' does not exist");
        // An existing value keeps its place in the order and the case of its name.
        Statement upsert(db,
                         "INSERT INTO vals (key, folded, name, type, data) VALUES (?, ?, ?, ?, ?)"
                         " ON CONFLICT (key, folded) DO UPDATE SET type = excluded.type, data = excluded.data");
        upsert.bind(1, folded)
            .bind(2, FoldCase(name))
            .bind(3, name)
            .bind(4, static_cast<std::int64_t>(value.type))
            .bind(5, value.data)
            .run();
    });
}

bool SqliteHive::deleteValue(const std::string& path, const std::string& name) {
    if (!writable_)
        Fail(file_, "the store is read-only");
    // A read of its own, so that deleting a missing value does not create the file.
    if (!value(path, name))
        return false;
    std::string folded = FoldedPath(path);
    return WriteStore(file_, writable_, [&](Database& db) {
        Statement erase(db, "DELETE FROM vals WHERE key = ? AND folded = ?");
        erase.bind(1, folded).bind(2, FoldCase(name)).run();
        // Counts the rows of the DELETE just run, so no other change may come in between. It is 0
        // when another process removed the value after the check above.
        return sqlite3_changes(db.handle()) > 0;
    });
}

std::vector<NamedValue> SqliteHive::values(const std::string& path) {
    std::string folded = FoldedPath(path);
    return ReadStore(file_, permitted_, std::vector<NamedValue>(), [&](Database& db) {
        std::vector<NamedValue> found;
        if (!KeyExistsIn(db, folded))
            return found;
        // A value that is deleted and set again gets a new, higher id and so moves to the end.
        Statement query(db, "SELECT name, type, data FROM vals WHERE key = ? ORDER BY id");
        query.bind(1, folded);
        while (query.step())
            found.push_back({query.text(0), Value{static_cast<ValueType>(query.integer(1)), query.blob(2)}});
        return found;
    });
}

std::vector<std::string> SqliteHive::subkeys(const std::string& path) {
    std::string folded = FoldedPath(path);
    return ReadStore(file_, permitted_, std::vector<std::string>(), [&](Database& db) {
        std::vector<std::string> names;
        // The parent column holds the full folded path, so this finds direct children and no
        // deeper keys. Siblings share that prefix, which makes the order by folded path an order
        // by folded name.
        Statement query(db, "SELECT name FROM keys WHERE parent = ? ORDER BY folded, name");
        query.bind(1, folded);
        while (query.step())
            names.push_back(query.text(0));
        return names;
    });
}

std::optional<std::string> SqliteHive::storedPath(const std::string& path) {
    std::string folded = FoldedPath(path);
    // The root's path is the empty string with or without a file, whereas any other key has none
    // until the store exists.
    auto fallback = folded.empty() ? std::optional<std::string>("") : std::nullopt;
    return ReadStore(file_, permitted_, fallback, [&](Database& db) -> std::optional<std::string> {
        if (folded.empty())
            return std::string();
        Statement query(db, "SELECT path FROM keys WHERE folded = ?");
        if (!query.bind(1, folded).step())
            return std::nullopt;
        return query.text(0);
    });
}

}  // namespace orbitrove::settings
