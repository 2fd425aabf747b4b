// A writer killed in the middle of its writes leaves a store that opens and holds every write it
// had committed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>

#include "fakes/TempStore.h"
#include "settings/Registry.h"
#include "settings/posix/SqliteHive.h"

namespace orbitrove::settings {
namespace store_crash_test {

using testing::TempStore;

// Several pages per value, so that a commit cut short would tear more than one page.
std::vector<std::uint8_t> Payload(std::uint32_t i) {
    std::vector<std::uint8_t> bytes(5000 + i % 3000);
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<std::uint8_t>(i * 31 + k);
    return bytes;
}

// Writes until killed; after each committed round reports its number on the pipe.
[[noreturn]] void Writer(const StoreLocations& locations, const std::string& key, int report) {
    try {
        for (std::uint32_t i = 0;; ++i) {
            Registry registry(locations);
            if (!registry.openKey(key, true))
                ::_exit(2);
            registry.writeInteger("v" + std::to_string(i), static_cast<std::int32_t>(i));
            registry.writeString("last", std::to_string(i));
            OpenHive(RootKey::CurrentUser, locations)->setValue(key, "blob", Value{ValueType::Binary, Payload(i)});
            if (::write(report, &i, sizeof i) != sizeof i)
                ::_exit(3);
        }
    } catch (...) {
        ::_exit(4);
    }
}

TEST(StoreCrash, KilledWriterLeavesEveryCommittedValue) {
    TempStore store;
    const auto& file = store.locations().currentUser;
    const std::string journal = file.string() + "-journal";
    int hotJournals = 0;
    // Each round kills a writer at another point; the next round writes over what it left.
    for (std::uint32_t killAfter : {3u, 10u, 30u}) {
        SCOPED_TRACE(killAfter);
        std::string key = "Software\\Crash\\After" + std::to_string(killAfter);
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            Writer(store.locations(), key, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);

        std::vector<std::uint32_t> committed;
        std::uint32_t number = 0;
        bool killed = false;
        while (::read(pipeEnds[0], &number, sizeof number) == sizeof number) {
            committed.push_back(number);
            if (!killed && committed.size() == killAfter) {
                // Aim for the middle of a commit: the rollback journal exists only while one runs.
                auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (!std::filesystem::exists(journal) && std::chrono::steady_clock::now() < deadline) {
                }
                ::kill(child, SIGKILL);
                killed = true;
            }
        }
        ::close(pipeEnds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer ended on its own: " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        ASSERT_GE(committed.size(), killAfter);
        if (std::filesystem::exists(journal))
            ++hotJournals;

        // The store opens as the applet opens it and holds every reported write.
        SqliteHive hive(file, false);
        std::uint32_t lastReported = committed.back();
        for (std::uint32_t i : committed)
            ASSERT_EQ(hive.value(key, "v" + std::to_string(i)), (Value{ValueType::Dword, {
                static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 0, 0}})) << i;
        // The round in progress is there whole or not at all.
        Registry registry(store.locations());
        ASSERT_TRUE(registry.openKey(key, false));
        std::uint32_t last = static_cast<std::uint32_t>(std::stoul(registry.readString("last")));
        EXPECT_GE(last, lastReported);
        EXPECT_LE(last, lastReported + 1);
        auto blob = hive.value(key, "blob");
        ASSERT_TRUE(blob);
        if (last == lastReported)
            EXPECT_TRUE(blob->data == Payload(last)) << "torn or lost value";
        else
            EXPECT_TRUE(blob->data == Payload(last) || blob->data == Payload(last - 1)) << "torn value";
        // v0 to v<last>, "last" and "blob", and the next round's integer when it got that far.
        std::size_t count = hive.values(key).size();
        EXPECT_TRUE(count == last + 3u || (last == lastReported && count == last + 4u)) << count;
    }

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
    std::cout << "writers killed with a journal in place: " << hotJournals << " of 3\n";
}

}  // namespace store_crash_test
}  // namespace orbitrove::settings
