/*
 * Runs changes to several roots' stores as one SQLite transaction. The constructor checks the
 * targets, opens the first file as the main database, attaches each further distinct file, takes
 * the write locks and makes missing tables. hive() then hands out the view of a root's store, and
 * commit() or the destructor ends the transaction. The views all refer to the one open flag in
 * Impl, so they refuse calls as soon as it is cleared.
 */
#include "settings/posix/StoreTransaction.h"

#include <map>
#include <optional>
#include <string>
#include <system_error>

#include "settings/posix/SqliteHive.h"
#include "settings/posix/SqliteTables.h"

namespace orbitrove::settings {

namespace {

namespace stdfs = std::filesystem;
using sqlite::Database;
using sqlite::Fail;
using sqlite::StoreTables;

// One root's tables seen through the Hive interface, valid while the transaction is open.
class TransactionHive : public Hive {
public:
    // tables_ is declared before file_ and so is initialized first: it copies file before file_
    // moves from it. open is kept as a reference, so the transaction's flag must outlive this
    // object.
    TransactionHive(Database& db, std::string schema, stdfs::path file, const bool& open)
        : tables_(db, std::move(schema), file), file_(std::move(file)), open_(open) {}

    StoreTables& tables() { return tables_; }

    bool writable() const override { return true; }
    bool keyExists(const std::string& path) override { return live().keyExists(path); }
    void createKey(const std::string& path) override { live().createKey(path); }
    bool deleteKey(const std::string& path) override { return live().deleteKey(path); }
    std::optional<Value> value(const std::string& path, const std::string& name) override {
        return live().value(path, name);
    }
    void setValue(const std::string& path, const std::string& name, const Value& value) override {
        live().setValue(path, name, value);
    }
    bool deleteValue(const std::string& path, const std::string& name) override {
        return live().deleteValue(path, name);
    }
    std::vector<NamedValue> values(const std::string& path) override { return live().values(path); }
    std::vector<std::string> subkeys(const std::string& path) override { return live().subkeys(path); }
    std::optional<std::string> storedPath(const std::string& path) override { return live().storedPath(path); }

private:
    // A change after the commit or a failure would go past the transaction, each on its own.
    StoreTables& live() {
        if (!open_)
            Fail(file_, "the transaction has ended");
        return tables_;
    }

    StoreTables tables_;
    stdfs::path file_;
    const bool& open_;
};

struct Target {
    stdfs::path file;
    bool readOnly;
};

Target TargetOf(RootKey root, const StoreLocations& locations) {
    if (root == RootKey::CurrentUser)
        return {locations.currentUser, locations.currentUserReadOnly};
    return {locations.localMachine, locations.localMachineReadOnly};
}

// Both roots in one file (an odd configuration) share one schema: a file attached twice would
// wait on its own lock.
bool SameFile(const stdfs::path& a, const stdfs::path& b) {
    // weakly_canonical resolves links and dots and also accepts a file that does not exist yet, as
    // on first use. If either path cannot be resolved, they are compared as written.
    std::error_code errorA, errorB;
    const stdfs::path canonicalA = stdfs::weakly_canonical(a, errorA);
    const stdfs::path canonicalB = stdfs::weakly_canonical(b, errorB);
    return errorA || errorB ? a == b : canonicalA == canonicalB;
}

}  // namespace

// db is declared first and so destroyed last, after the stores that refer to it. byRoot only
// borrows; the unique_ptrs keep each hive at a fixed address while stores grows.
struct StoreTransaction::Impl {
    std::optional<Database> db;
    bool open = false;
    std::map<RootKey, TransactionHive*> byRoot;
    std::vector<std::unique_ptr<TransactionHive>> stores;
};

StoreTransaction::StoreTransaction(const std::vector<RootKey>& roots, const StoreLocations& locations)
    : impl_(std::make_unique<Impl>()) {
    std::vector<std::pair<RootKey, Target>> targets;
    // The roots are all checked before a database is opened, so a read-only second store cannot
    // leave the first one newly created or locked.
    for (RootKey root : roots) {
        Target target = TargetOf(root, locations);
        if (target.readOnly || !SqliteHive::MayWrite(target.file))
            Fail(target.file, "the store is read-only");
        std::error_code error;
        stdfs::create_directories(target.file.parent_path(), error);
        if (error)
            Fail(target.file, error.message());
        targets.emplace_back(root, target);
    }
    // With no roots nothing is opened: hive() then throws for any root and commit() does nothing.
    if (targets.empty())
        return;

    Database& db = impl_->db.emplace(targets.front().second.file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    for (const auto& [root, target] : targets) {
        // With two different files the first becomes main and the second store1. If both roots
        // name one file, the second root finds the first one's store and shares its hive.
        TransactionHive* shared = nullptr;
        for (const auto& store : impl_->stores)
            if (SameFile(store->tables().file(), target.file))
                shared = store.get();
        if (!shared) {
            // Our own schema names, never outside text; the file name is bound as a parameter.
            std::string schema = impl_->stores.empty() ? "main" : "store" + std::to_string(impl_->stores.size());
            if (schema != "main")
                sqlite::Statement(db, "ATTACH DATABASE ? AS " + schema).bind(1, target.file.string()).run();
            impl_->stores.push_back(std::make_unique<TransactionHive>(db, schema, target.file, impl_->open));
            shared = impl_->stores.back().get();
        }
        impl_->byRoot[root] = shared;
    }
    // IMMEDIATE takes the write lock of every attached store before the first change.
    db.exec("BEGIN IMMEDIATE");
    impl_->open = true;
    try {
        for (const auto& store : impl_->stores)
            store->tables().ensureTables();
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the rollback happens here.
        // It also takes back tables just made in the other stores.
        impl_->open = false;
        db.rollbackQuietly();
        throw;
    }
}

StoreTransaction::~StoreTransaction() {
    if (impl_->open)
        impl_->db->rollbackQuietly();
}

Hive& StoreTransaction::hive(RootKey root) {
    auto found = impl_->byRoot.find(root);
    if (found == impl_->byRoot.end())
        throw HiveError("registry store of " + RootName(root) + ": not part of this transaction");
    return *found->second;
}

void StoreTransaction::commit() {
    if (!impl_->open)
        return;
    // Cleared before COMMIT, so even after a failed one the hives refuse further calls and the
    // destructor has nothing left to roll back.
    impl_->open = false;
    try {
        impl_->db->exec("COMMIT");
    } catch (...) {
        impl_->db->rollbackQuietly();
        throw;
    }
}

}  // namespace orbitrove::settings
