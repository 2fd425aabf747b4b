#include "settings/posix/SqliteHive.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <string>
#include <system_error>
#include <utility>

#include "settings/posix/SqliteTables.h"
#include "text/Utf8.h"

namespace orbitrove::settings {

namespace {

namespace stdfs = std::filesystem;
using sqlite::Database;
using sqlite::Fail;
using sqlite::InTransaction;
using sqlite::StoreTables;

// ---- Case folding ------------------------------------------------------------------------------

locale_t Utf8Locale() {
    static locale_t locale = [] {
        locale_t made = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return made;
    }();
    return locale;
}

}  // namespace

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
        std::size_t length = text::DecodeUtf8(text, i, cp);
        if (length == 0) {
            folded += static_cast<char>(c);  // not UTF-8: compared as it is
            ++i;
            continue;
        }
        if (locale)
            cp = static_cast<char32_t>(::towlower_l(static_cast<wint_t>(cp), locale));
        text::AppendUtf8(folded, cp);
        i += length;
    }
    return folded;
}

// ---- SqliteHive --------------------------------------------------------------------------------

namespace {

bool Writable(const stdfs::path& path) { return ::access(path.c_str(), W_OK | X_OK) == 0; }

}  // namespace

struct SqliteHive::Connection {
    Connection(const stdfs::path& file, int flags) : db(file, flags), tables(db, "main", file) {}
    Database db;
    StoreTables tables;
    bool writable = false;
    dev_t device = 0;
    ino_t inode = 0;  // 0: no file's, so never reused
};

SqliteHive::Connection& SqliteHive::connect(bool forWriting) {
    struct stat named {};
    const bool exists = ::stat(file_.c_str(), &named) == 0;
    if (connection_ && exists && connection_->device == named.st_dev && connection_->inode == named.st_ino &&
        (connection_->writable || !forWriting))
        return *connection_;
    connection_.reset();
    const bool writable = forWriting || permitted_;
    auto made = std::make_unique<Connection>(
        file_, writable ? SQLITE_OPEN_READWRITE | (forWriting ? SQLITE_OPEN_CREATE : 0) : SQLITE_OPEN_READONLY);
    made->writable = writable;
    // Kept for the file under the name only when that did not change while it was opened (or it
    // was made by the opening); else the next call opens anew.
    struct stat opened {};
    if (::stat(file_.c_str(), &opened) == 0 &&
        (!exists || (opened.st_dev == named.st_dev && opened.st_ino == named.st_ino))) {
        made->device = opened.st_dev;
        made->inode = opened.st_ino;
    }
    connection_ = std::move(made);
    return *connection_;
}

// Runs a read in one transaction so that its queries see one state. A missing file or a file
// without the tables yet reads as an empty store: fallback is the result then.
template <class Result, class Read>
Result SqliteHive::readStore(Result fallback, Read read) {
    std::error_code error;
    const stdfs::file_status status = stdfs::status(file_, error);
    if (!stdfs::exists(status)) {
        if (error && status.type() != stdfs::file_type::not_found)
            Fail(file_, error.message());
        connection_.reset();
        return fallback;
    }
    // SQLite says only "unable to open database file" for both.
    if (stdfs::is_directory(status))
        Fail(file_, "a folder stands where the store file should be");
    if (::access(file_.c_str(), R_OK) != 0)
        Fail(file_, std::strerror(errno));
    Connection& connection = connect(false);
    return InTransaction(connection.db, "BEGIN", [&]() -> Result {
        return connection.tables.hasTables() ? read(connection.tables) : std::move(fallback);
    });
}

// Runs a change in one write transaction, creating the file and its folders when needed.
template <class Change>
auto SqliteHive::writeStore(Change change) {
    if (!writable_)
        Fail(file_, "the store is read-only");
    std::error_code error;
    stdfs::create_directories(file_.parent_path(), error);
    if (error)
        Fail(file_, error.message());
    Connection& connection = connect(true);
    // IMMEDIATE takes the write lock up front, so a busy store is waited for (busy timeout)
    // instead of failing half-way through the change.
    return InTransaction(connection.db, "BEGIN IMMEDIATE", [&] {
        connection.tables.ensureTables();
        return change(connection.tables);
    });
}

SqliteHive::SqliteHive(std::filesystem::path file, bool readOnly)
    : file_(std::move(file)), permitted_(MayWrite(file_)), writable_(!readOnly && permitted_) {}

SqliteHive::~SqliteHive() = default;

bool SqliteHive::MayWrite(const std::filesystem::path& file) {
    std::error_code error;
    stdfs::path absolute = stdfs::absolute(file, error);
    if (error)
        return false;
    if (stdfs::exists(absolute, error))
        return ::access(absolute.c_str(), R_OK | W_OK) == 0 && Writable(absolute.parent_path());
    // Not there yet: it can be made when the nearest existing folder on its way is writable.
    for (stdfs::path folder = absolute.parent_path();; folder = folder.parent_path()) {
        if (stdfs::exists(folder, error))
            return stdfs::is_directory(folder, error) && Writable(folder);
        if (folder == folder.parent_path())
            return false;
    }
}

bool SqliteHive::keyExists(const std::string& path) {
    bool root = sqlite::FoldedPath(path).empty();
    return readStore(root, [&](StoreTables& tables) { return tables.keyExists(path); });
}

void SqliteHive::createKey(const std::string& path) {
    if (sqlite::Components(path).empty()) {
        if (!writable_)
            Fail(file_, "the store is read-only");
        return;  // the root key always exists
    }
    writeStore([&](StoreTables& tables) { tables.createKey(path); });
}

bool SqliteHive::deleteKey(const std::string& path) {
    if (sqlite::FoldedPath(path).empty())
        Fail(file_, "a root key cannot be deleted");
    if (!writable_)
        Fail(file_, "the store is read-only");
    if (!keyExists(path))
        return false;  // no need to create the file for nothing
    return writeStore([&](StoreTables& tables) { return tables.deleteKey(path); });
}

std::optional<Value> SqliteHive::value(const std::string& path, const std::string& name) {
    return readStore(std::optional<Value>(),
                     [&](StoreTables& tables) { return tables.value(path, name); });
}

void SqliteHive::setValue(const std::string& path, const std::string& name, const Value& value) {
    writeStore([&](StoreTables& tables) { tables.setValue(path, name, value); });
}

void SqliteHive::setValues(const std::string& path, const std::vector<NamedValue>& values) {
    if (values.empty())
        return;
    writeStore([&](StoreTables& tables) {
        for (const NamedValue& named : values)
            tables.setValue(path, named.name, named.value);
    });
}

bool SqliteHive::deleteValue(const std::string& path, const std::string& name) {
    if (!writable_)
        Fail(file_, "the store is read-only");
    if (!value(path, name))
        return false;
    return writeStore([&](StoreTables& tables) { return tables.deleteValue(path, name); });
}

std::vector<NamedValue> SqliteHive::values(const std::string& path) {
    return readStore(std::vector<NamedValue>(),
                     [&](StoreTables& tables) { return tables.values(path); });
}

std::vector<std::string> SqliteHive::subkeys(const std::string& path) {
    return readStore(std::vector<std::string>(),
                     [&](StoreTables& tables) { return tables.subkeys(path); });
}

std::optional<std::string> SqliteHive::storedPath(const std::string& path) {
    auto fallback = sqlite::FoldedPath(path).empty() ? std::optional<std::string>("") : std::nullopt;
    return readStore(fallback, [&](StoreTables& tables) { return tables.storedPath(path); });
}

}  // namespace orbitrove::settings
