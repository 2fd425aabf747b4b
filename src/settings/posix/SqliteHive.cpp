#include "settings/posix/SqliteHive.h"

#include <sqlite3.h>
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

// Runs a read in one transaction so that its queries see one state. A missing file or a file
// without the tables yet reads as an empty store: fallback is the result then.
template <class Result, class Read>
Result ReadStore(const stdfs::path& file, bool permitted, Result fallback, Read read) {
    std::error_code error;
    const stdfs::file_status status = stdfs::status(file, error);
    if (!stdfs::exists(status)) {
        if (error && status.type() != stdfs::file_type::not_found)
            Fail(file, error.message());
        return fallback;
    }
    // SQLite says only "unable to open database file" for both.
    if (stdfs::is_directory(status))
        Fail(file, "a folder stands where the store file should be");
    if (::access(file.c_str(), R_OK) != 0)
        Fail(file, std::strerror(errno));
    Database db(file, permitted ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
    StoreTables tables(db, "main", file);
    return InTransaction(db, "BEGIN", [&]() -> Result { return tables.hasTables() ? read(tables) : std::move(fallback); });
}

// Runs a change in one write transaction, creating the file and its folders when needed.
template <class Change>
auto WriteStore(const stdfs::path& file, bool writable, Change change) {
    if (!writable)
        Fail(file, "the store is read-only");
    std::error_code error;
    stdfs::create_directories(file.parent_path(), error);
    if (error)
        Fail(file, error.message());
    Database db(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    StoreTables tables(db, "main", file);
    // IMMEDIATE takes the write lock up front, so a busy store is waited for (busy timeout)
    // instead of failing half-way through the change.
    return InTransaction(db, "BEGIN IMMEDIATE", [&] {
        tables.ensureTables();
        return change(tables);
    });
}

}  // namespace

SqliteHive::SqliteHive(std::filesystem::path file, bool readOnly)
    : file_(std::move(file)), permitted_(MayWrite(file_)), writable_(!readOnly && permitted_) {}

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
    return ReadStore(file_, permitted_, root, [&](StoreTables& tables) { return tables.keyExists(path); });
}

void SqliteHive::createKey(const std::string& path) {
    if (sqlite::Components(path).empty()) {
        if (!writable_)
            Fail(file_, "the store is read-only");
        return;  // the root key always exists
    }
    WriteStore(file_, writable_, [&](StoreTables& tables) { tables.createKey(path); });
}

bool SqliteHive::deleteKey(const std::string& path) {
    if (sqlite::FoldedPath(path).empty())
        Fail(file_, "a root key cannot be deleted");
    if (!writable_)
        Fail(file_, "the store is read-only");
    if (!keyExists(path))
        return false;  // no need to create the file for nothing
    return WriteStore(file_, writable_, [&](StoreTables& tables) { return tables.deleteKey(path); });
}

std::optional<Value> SqliteHive::value(const std::string& path, const std::string& name) {
    return ReadStore(file_, permitted_, std::optional<Value>(),
                     [&](StoreTables& tables) { return tables.value(path, name); });
}

void SqliteHive::setValue(const std::string& path, const std::string& name, const Value& value) {
    WriteStore(file_, writable_, [&](StoreTables& tables) { tables.setValue(path, name, value); });
}

void SqliteHive::setValues(const std::string& path, const std::vector<NamedValue>& values) {
    if (values.empty())
        return;
    WriteStore(file_, writable_, [&](StoreTables& tables) {
        for (const NamedValue& named : values)
            tables.setValue(path, named.name, named.value);
    });
}

bool SqliteHive::deleteValue(const std::string& path, const std::string& name) {
    if (!writable_)
        Fail(file_, "the store is read-only");
    if (!value(path, name))
        return false;
    return WriteStore(file_, writable_, [&](StoreTables& tables) { return tables.deleteValue(path, name); });
}

std::vector<NamedValue> SqliteHive::values(const std::string& path) {
    return ReadStore(file_, permitted_, std::vector<NamedValue>(),
                     [&](StoreTables& tables) { return tables.values(path); });
}

std::vector<std::string> SqliteHive::subkeys(const std::string& path) {
    return ReadStore(file_, permitted_, std::vector<std::string>(),
                     [&](StoreTables& tables) { return tables.subkeys(path); });
}

std::optional<std::string> SqliteHive::storedPath(const std::string& path) {
    auto fallback = sqlite::FoldedPath(path).empty() ? std::optional<std::string>("") : std::nullopt;
    return ReadStore(file_, permitted_, fallback, [&](StoreTables& tables) { return tables.storedPath(path); });
}

}  // namespace orbitrove::settings
