#pragma once

// Demo data for the business service: account sets spread over all stages, persons in charge
// with Chinese names, exceptions of every source with codes inside and outside the range the
// clearing library handles (-90020..-90001), the refresh-period parameter "XTCS_ZZJDSXSJ" = "5"
// and the "用户列表" dictionary. The same options give the same data.

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/service/ServiceConnections.h"

inline constexpr int kDemoMaxAccountSets = 1'000'000;

struct DemoDataOptions {
    int accountSets = 60;  // up to kDemoMaxAccountSets
    int persons = 6;
    std::uint64_t seed = 1;
    std::int32_t businessDate = 0;  // the day number (Trunc of the business date)
    int exceptionPercent = 20;      // share of the account sets not at stage -1 with an exception
};

// Told now and then how far a generation is: `done` of `total` steps.
using DemoProgress = std::function<void(std::int64_t done, std::int64_t total)>;

struct DemoDataCounts {
    int accountSets = 0;
    int stages = 0;
    int exceptions = 0;  // resolved ones included
};

// Creates the schema and the demo data of one business date, all or nothing: in a new SQLite
// file (it must not exist), or in an existing PostgreSQL database without the service's tables.
// Raises Exception.
DemoDataCounts createDemoDatabase(const DatabaseSettings &settings, const DemoDataOptions &options,
                                  const DemoProgress &progress = {});
DemoDataCounts createDemoDatabase(const QString &sqliteFile, const DemoDataOptions &options);

// Fills one more business date of an existing demo database: stages and exceptions for its
// account sets, replacing what that date held. Raises Exception.
DemoDataCounts addDemoBusinessDate(const DatabaseSettings &settings, std::int32_t businessDate,
                                   std::uint64_t seed = 1, int exceptionPercent = 20);
DemoDataCounts addDemoBusinessDate(const QString &sqliteFile, std::int32_t businessDate,
                                   std::uint64_t seed = 1, int exceptionPercent = 20);

// The names a demo database of these options gives its account sets, in account-set order,
// without creating it (for benchmarks that need real names).
std::vector<std::string> demoAccountSetNames(const DemoDataOptions &options);
