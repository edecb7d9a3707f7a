#pragma once

// The back office moving account sets through the day's stages while the desktops look on:
// every account set through the eight stages in a ten-hour day, spread evenly over the run
// (about 22 changes a second at 100,000 account sets), each tick's changes in one transaction
// of a connection of its own.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "host/service/ServiceConnections.h"

// Changes per second for `accountSets` at the realistic rate.
double realisticStageRate(int accountSets);

struct StageProgressResult {
    std::int64_t changes = 0;
    std::int64_t failures = 0;
    std::string firstError;
};

// Runs until `end`: moves random account sets of `day` on by one stage (7 begins again at 1).
StageProgressResult runStageProgress(const DatabaseSettings &settings, std::int32_t day,
                                     int accountSets, double perSecond,
                                     std::chrono::steady_clock::time_point end);
