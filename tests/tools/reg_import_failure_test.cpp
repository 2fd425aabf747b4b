// orbitrove-reg import when a store cannot take the whole file: nothing of it may be applied.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "RegToolHarness.h"

namespace orbitrove::testing {
namespace reg_import_failure_test {

using settings::RootKey;

// A .reg file that changes the machine store first and then sets `count` values of `size`
// bytes each below HKCU, so a failure part-way leaves a trace in both stores.
std::string ImportFile(int count, std::size_t size) {
    std::string text = "Windows Registry Editor Version 5.00\n\n"
                       "[HKEY_LOCAL_MACHINE\\Software\\M]\n\"m\"=\"changed\"\n\"added\"=dword:00000001\n\n"
                       "[HKEY_CURRENT_USER\\Software\\Bulk]\n";
    for (int i = 0; i < count; ++i)
        text += "\"v" + std::to_string(i) + "\"=\"" + std::string(size, char('a' + i % 26)) + "\"\n";
    return text;
}

// Puts the stores of both roots in place with one value each.
void Arrange(RegToolStores& stores) {
    stores.store().setString(RootKey::CurrentUser, "Software\\U", "u", "before");
    stores.store().setString(RootKey::LocalMachine, "Software\\M", "m", "before");
}

void ExpectNothingImported(const ProcessResult& result, const std::string& cause) {
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("ERROR: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(cause), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Nothing was imported."), std::string::npos) << result.err;
}

TEST(RegImportFailure, StoreHeldByAnotherWriterChangesNeitherStore) {
    RegToolStores stores;
    Arrange(stores);
    const std::string before = stores.snapshot();
    WriteBytes(stores.dir() / "in.reg", ImportFile(50, 10));

    // Either store: the user store is the connection's own, the machine store the attached one.
    for (const auto& held : {stores.locations().currentUser, stores.locations().localMachine}) {
        SCOPED_TRACE(held.string());
        // Another process's write transaction, held past the busy timeout.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(held.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        auto result = stores.reg({"import", (stores.dir() / "in.reg").string()});
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);

        ExpectNothingImported(result, "database is locked");
        EXPECT_TRUE(stores.snapshot() == before) << "the import changed the stores";
    }
}

// A tmpfs mounted on a folder for the life of the object.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& at, const std::string& size) : at_(at) {
        std::filesystem::create_directories(at);
        const std::string options = "size=" + size;
        if (::mount("orbitrove-test", at.c_str(), "tmpfs", 0, options.c_str()) == 0)
            mounted_ = true;
        else
            error_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
    std::string error_;
};

TEST(RegImportFailure, FullDiskPartWayChangesNeitherStore) {
    RegToolStores stores;
    SmallDisk disk(stores.configHome(), "96k");
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs for the user store (needs root and mount rights): "
                     << disk.error();
    Arrange(stores);
    const std::string before = stores.snapshot();
    // About 400 KB of values into the 96 KB disk that holds the user store.
    WriteBytes(stores.dir() / "in.reg", ImportFile(400, 1000));

    auto result = stores.reg({"import", (stores.dir() / "in.reg").string()});

    ExpectNothingImported(result, "full");
    EXPECT_TRUE(stores.snapshot() == before) << "the import changed the stores";
    // And the store still takes a change that fits.
    EXPECT_EQ(stores.reg({"add", "HKCU\\Software\\U", "/v", "u", "/d", "after", "/f"}).exitCode, 0);
    EXPECT_EQ(stores.store().string("Software\\U", "u"), "after");
}

}  // namespace reg_import_failure_test
}  // namespace orbitrove::testing
