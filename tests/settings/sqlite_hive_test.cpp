// The SQLite store behind the registry where only it can be arranged: its file made by the first
// write, the values' order, any bytes in any type, permissions, damaged files, a busy store. The
// contract every platform's store keeps (names, deletion, read-only) is hive_test.cpp.
#include "settings/posix/SqliteHive.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "HiveValues.h"
#include "fakes/TempStore.h"

namespace orbitrove::settings {
namespace sqlite_hive_test {

namespace stdfs = std::filesystem;
using testing::TempStore;

using orbitrove::testing::Dword;
using orbitrove::testing::Names;

class SqliteHiveTest : public ::testing::Test {
protected:
    stdfs::path file() const { return store_.dir() / "deep" / "folder" / "HKEY_CURRENT_USER.db"; }
    SqliteHive hive(bool readOnly = false) const { return SqliteHive(file(), readOnly); }

    TempStore store_;
};

TEST_F(SqliteHiveTest, MissingFileReadsEmptyAndIsMadeByTheFirstWrite) {
    SqliteHive h = hive();
    EXPECT_TRUE(h.writable());
    EXPECT_TRUE(h.keyExists(""));
    EXPECT_FALSE(h.keyExists("Software"));
    EXPECT_EQ(h.value("", "x"), std::nullopt);
    EXPECT_TRUE(h.values("").empty());
    EXPECT_TRUE(h.subkeys("").empty());
    EXPECT_EQ(h.storedPath(""), "");
    EXPECT_EQ(h.storedPath("Software"), std::nullopt);
    EXPECT_FALSE(h.deleteKey("Software"));
    EXPECT_FALSE(h.deleteValue("", "x"));
    EXPECT_FALSE(stdfs::exists(file().parent_path().parent_path()));

    h.setValue("", "root value", Dword(7));  // the root key needs no creating
    EXPECT_TRUE(stdfs::exists(file()));
    EXPECT_EQ(hive().value("", "ROOT VALUE"), Dword(7));
}

// The connection a hive keeps between calls never shows a stale store: another writer's change,
// a store renamed over its name and a removed store are all seen by the next call.
TEST_F(SqliteHiveTest, EachCallSeesTheStoreNowUnderItsName) {
    SqliteHive kept = hive();
    kept.createKey("Software");
    kept.setValue("Software", "v", Dword(1));
    EXPECT_EQ(kept.value("Software", "v"), Dword(1));

    hive().setValue("Software", "v", Dword(2));
    EXPECT_EQ(kept.value("Software", "v"), Dword(2));

    const stdfs::path other = file().parent_path() / "other.db";
    SqliteHive replacement(other, false);
    replacement.createKey("Software");
    replacement.setValue("Software", "v", Dword(3));
    stdfs::rename(other, file());
    EXPECT_EQ(kept.value("Software", "v"), Dword(3));
    kept.setValue("Software", "w", Dword(4));
    EXPECT_EQ(hive().value("Software", "w"), Dword(4));

    stdfs::remove(file());
    EXPECT_FALSE(kept.keyExists("Software"));
    kept.createKey("Software");
    kept.setValue("Software", "v", Dword(5));
    EXPECT_EQ(hive().value("Software", "v"), Dword(5));
}

// Stray separators name the same key, and the root key is never deleted nor created in a
// read-only store.
TEST_F(SqliteHiveTest, PathsAreNormalisedAndTheRootStays) {
    SqliteHive h = hive();
    h.createKey("\\Software\\\\Vantrell\\");
    EXPECT_EQ(h.storedPath("software\\vantrell"), "Software\\Vantrell");
    EXPECT_EQ(h.subkeys(""), (std::vector<std::string>{"Software"}));
    EXPECT_THROW(h.deleteKey(""), HiveError);
    EXPECT_THROW(hive(true).createKey(""), HiveError);
}

// The order of first setting (Wine's registry lists values by name).
TEST_F(SqliteHiveTest, ValuesKeepTheOrderTheyWereFirstSetIn) {
    SqliteHive h = hive();
    h.createKey("K");
    h.setValue("K", "b", Dword(1));
    h.setValue("K", "a", Dword(2));
    h.setValue("K", "", Value{ValueType::String, {'d', 0}});
    h.setValue("K", "c", Value{ValueType::Binary, {}});
    h.setValue("K", "A", Value{ValueType::String, {'x', 0}});  // a rewrite keeps place and spelling

    auto values = hive().values("k");
    EXPECT_EQ(Names(values), (std::vector<std::string>{"b", "a", "", "c"}));
    EXPECT_EQ(values[1].value, (Value{ValueType::String, {'x', 0}}));
    EXPECT_EQ(values[3].value, (Value{ValueType::Binary, {}}));  // empty, yet there

    EXPECT_TRUE(h.deleteValue("K", "B"));
    EXPECT_FALSE(h.deleteValue("K", "b"));
    h.setValue("K", "b", Dword(3));  // set anew: last
    EXPECT_EQ(Names(hive().values("K")), (std::vector<std::string>{"a", "", "c", "b"}));
}

// Several values in one change: new ones after the others, a rewrite in its place; a missing
// key or a read-only store refuses the change and nothing is set.
TEST_F(SqliteHiveTest, SeveralValuesSetTogether) {
    SqliteHive h = hive();
    h.createKey("K");
    h.setValue("K", "a", Dword(1));
    h.setValues("K", {{"b", Dword(2)}, {"A", Dword(3)}, {"c", Dword(4)}});
    const auto values = hive().values("K");
    EXPECT_EQ(Names(values), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(values[0].value, Dword(3));

    EXPECT_THROW(h.setValues("Gone", {{"x", Dword(5)}}), HiveError);
    EXPECT_FALSE(h.keyExists("Gone"));
    EXPECT_THROW(hive(true).setValues("K", {{"d", Dword(6)}}), HiveError);
    EXPECT_EQ(Names(hive().values("K")), (std::vector<std::string>{"a", "b", "c"}));
}

// Any type number and bytes, where the registry would want text in string types.
TEST_F(SqliteHiveTest, EveryTypeNumberAndByteRoundTrips) {
    SqliteHive h = hive();
    h.createKey("K");
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i));
    for (std::uint32_t type = 0; type <= 11; ++type)
        h.setValue("K", "v" + std::to_string(type), Value{static_cast<ValueType>(type), bytes});
    for (std::uint32_t type = 0; type <= 11; ++type)
        EXPECT_EQ(hive().value("K", "V" + std::to_string(type)), (Value{static_cast<ValueType>(type), bytes}));
}

// Root passes permission checks, so the checks run in a child that gives up root for "nobody".
// Gives the child's answer: bit 0 for each case in turn that found the store writable.
int WritableAsUnprivileged(const std::vector<stdfs::path>& files) {
    pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(255);
        int bits = 0;
        for (std::size_t i = 0; i < files.size(); ++i)
            if (SqliteHive(files[i], false).writable())
                bits |= 1 << i;
        ::_exit(bits);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SqliteHiveTest, StoreThatMayNotBeWrittenOpensReadOnly) {
    using stdfs::perms;
    stdfs::path open = store_.dir() / "open";
    stdfs::path locked = store_.dir() / "locked";
    for (const auto& folder : {open, locked})
        stdfs::create_directories(folder);
    SqliteHive(open / "lockedfile.db", false).createKey("K");
    SqliteHive(open / "writable.db", false).createKey("K");
    SqliteHive(locked / "existing.db", false).createKey("K");

    // The same rights for owner and others, whoever runs the checks.
    const perms readOnly = perms::owner_read | perms::group_read | perms::others_read;
    const perms readWrite = readOnly | perms::owner_write | perms::group_write | perms::others_write;
    const perms traverse = perms::owner_exec | perms::group_exec | perms::others_exec;
    stdfs::permissions(store_.dir(), readOnly | traverse | perms::owner_write);
    stdfs::permissions(open, readWrite | traverse);
    stdfs::permissions(locked, readOnly | traverse);
    stdfs::permissions(open / "writable.db", readWrite);
    stdfs::permissions(open / "lockedfile.db", readOnly);
    stdfs::permissions(locked / "existing.db", readWrite);  // but its folder takes no journal

    const std::vector<stdfs::path> files = {
        open / "writable.db",        // writable file in a writable folder
        open / "new" / "sub" / "x.db",  // can be made
        open / "lockedfile.db",      // file not writable
        locked / "existing.db",      // folder not writable
        locked / "new" / "x.db",     // cannot be made
    };
    EXPECT_EQ(WritableAsUnprivileged(files), 0b00011);
    stdfs::permissions(locked, perms::owner_all);  // so that the folder can be removed
}

TEST_F(SqliteHiveTest, DamagedOrForeignFilesRaise) {
    stdfs::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::binary) << std::string(4096, '\x5A');
    EXPECT_THROW(hive().keyExists("K"), HiveError);
    EXPECT_THROW(hive().createKey("K"), HiveError);

    // Another program's database is not taken over.
    stdfs::remove(file());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes (text TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_THROW(hive().values(""), HiveError);
    EXPECT_THROW(hive().createKey("K"), HiveError);

    // An empty file is an empty database: it reads empty and takes a first write.
    stdfs::remove(file());
    std::ofstream(file(), std::ios::binary).flush();
    EXPECT_FALSE(hive().keyExists("K"));
    hive().createKey("K");
    EXPECT_TRUE(hive().keyExists("k"));
}

// Another writer's lock is waited for a short while, then the write gives up with an error.
TEST_F(SqliteHiveTest, BusyStoreIsWaitedForThenGivenUp) {
    using namespace std::chrono;
    hive().createKey("K");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &holder), SQLITE_OK);

    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto started = steady_clock::now();
    std::thread release([&] {
        std::this_thread::sleep_for(milliseconds(300));  // the other writer's work
        sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    });
    hive().setValue("K", "v", Dword(1));
    EXPECT_GE(steady_clock::now() - started, milliseconds(250));
    release.join();
    EXPECT_EQ(hive().value("K", "v"), Dword(1));

    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    started = steady_clock::now();
    EXPECT_THROW(hive().setValue("K", "v", Dword(2)), HiveError);
    EXPECT_GE(steady_clock::now() - started, milliseconds(1500));
    EXPECT_EQ(hive().value("K", "v"), Dword(1));  // readers are not held up
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
}

TEST(FoldCase, LowersAsciiAndOtherLettersAndKeepsTheRest) {
    EXPECT_EQ(FoldCase("HKEY_Current_USER 09\\"), "hkey_current_user 09\\");
    EXPECT_EQ(FoldCase("ÄÖÜ ΣΩ ЖЯ"), "äöü σω жя");
    EXPECT_EQ(FoldCase("\xFF\xC3"), "\xFF\xC3");  // not UTF-8: left as it is
}

}  // namespace sqlite_hive_test
}  // namespace orbitrove::settings
