#pragma once

// One simulated desktop: its own thread and business service (DesktopService.h), so its own
// database connections and refresh cache. Every period it refreshes the dashboards as the frames
// do. A clearer also clears one of the first open exceptions it was shown, as a user would; a
// verifier cancels or gives the verification of one of the first account sets (qvlist's commands).
// So several desktops often act on the same record at once.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "host/tools/qvload/LatencyLog.h"

class ServiceCatalogue;
struct DatabaseSettings;

enum class DesktopRole { Viewer, Clearer, Verifier };

// The account sets verifiers work on: 1..kHotAccountSets.
inline constexpr int kHotAccountSets = 16;

struct DesktopPlan {
    int id = 0;
    DesktopRole role = DesktopRole::Viewer;
    int periodMs = 3000;
    std::int32_t businessDay = 0;
    bool postgres = false;  // the server's backend is measured, else the thread itself
    std::chrono::steady_clock::time_point start;  // of the run
    std::chrono::steady_clock::time_point end;
    const ServiceCatalogue *catalogue = nullptr;  // the desktop's service is made of these
    const DatabaseSettings *settings = nullptr;
};

struct DesktopResult {
    LatencyLog log;
    std::vector<std::string> cleared;  // the exception keys this desktop was told it cleared
    // The verification changes it was told it made: account set, +1 verified, -1 cancelled.
    std::vector<std::pair<int, int>> verifications;
    bool connectFailed = false;  // the first call found no connection to be had
    std::string connectError;
    std::int64_t connectFailMicros = 0;  // how long that took
    std::int64_t firstAnswersAt = -1;    // when its first answers were all in, into the run
};

// The read method qvload adds to the catalogue: the desktop's backend process and its client
// port and the server's port on PostgreSQL.
inline constexpr const char *kBackendPidMethod = "qvload_Backend_Pid";

// What a desktop's first call of a dashboard method is filed under: "ProcessOverview（首次）".
inline constexpr const char *kColdReadSuffix = "（首次）";

// The key of an exception as Liquidate_Exception names it.
std::string exceptionKey(std::int64_t ztbh, std::int64_t errCode, const std::string &errText);

// Runs until plan.end. PerDesktopService is installed behind the gateway.
DesktopResult runDesktop(const DesktopPlan &plan);
