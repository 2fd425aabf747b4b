#pragma once
// Changes to the stores of several roots that take effect together or not at all: one SQLite
// connection to the first store with the others attached, one write transaction across them.
// SQLite commits attached databases atomically (a super-journal names every store's journal).
#include <memory>
#include <vector>

#include "settings/Hive.h"
#include "settings/Stores.h"

namespace orbitrove::settings {

class StoreTransaction {
public:
    // Opens the roots' stores (creating missing files and folders) and takes all their write
    // locks at once, waiting out another writer for the busy timeout. Throws HiveError when a
    // store is read-only, damaged or stays locked; nothing has changed then.
    StoreTransaction(const std::vector<RootKey>& roots, const StoreLocations& locations);
    // Rolls back whatever was not committed.
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    // The root's store inside the transaction (one of the roots given); reads see its changes.
    Hive& hive(RootKey root);
    // Makes every change durable at once; HiveError (disk full, I/O) rolls all of them back.
    void commit();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace orbitrove::settings
