#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One account set of a batch verification: its key, the version the list showed, and whether
// its pending change is the acting user's own (the database leaves those out).
struct BatchVerifyItem {
    std::int64_t key = 0;
    std::int64_t version = 0;
    bool own = false;
};

// What a batch verification did, every item counted once: verified, refused (left out by the
// database: no pending change, a moved version, the user's own), or not done (a cancel or a
// failure came first; whole batches only, each its own transaction).
struct BatchVerifyOutcome {
    std::int64_t verified = 0;
    std::int64_t refused = 0;
    std::int64_t ownRefused = 0;  // of the refused
    std::int64_t notDone = 0;
    bool cancelled = false;
    std::string error;  // the failure that stopped it, when one did
};

// Keys per statement: large enough that the statement's own cost dominates, small enough that
// a cancel is honoured within a fraction of a second and the bound text stays a few hundred
// kilobytes on either driver.
inline constexpr std::size_t kBatchVerifySize = 10'000;

// Verifies `items` as `user` through the gateway, `batchSize` per call of
// Account_Set_Verify_Batch (one transaction each). `stop` is asked before each batch; `progress`
// is told the items done after each. Runs on any thread attached to the gateway.
BatchVerifyOutcome verifyInBatches(const std::vector<BatchVerifyItem> &items, const QString &user,
                                   std::size_t batchSize, const std::function<bool()> &stop,
                                   const std::function<void(std::int64_t done)> &progress);
