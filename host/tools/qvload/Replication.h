#pragma once

// qvload's view of streaming replication: its own connections (the demo data, the back office,
// the audit) go to the server that takes writes, and with read_hosts it waits for the standbys
// to replay the demo data and samples their replay lag while the desktops run.

#include <QString>
#include <chrono>
#include <cstdint>
#include <vector>

#include "host/service/ServiceConnections.h"

// The settings for the server of the list that takes writes (target_session_attrs=read-write,
// unless the URL gave another); one server stays as it is.
DatabaseSettings primaryOf(const DatabaseSettings &settings);

// One setting per standby of read_hosts, each naming that server alone.
std::vector<DatabaseSettings> standbysOf(const DatabaseSettings &settings);

// Waits until every reachable standby has replayed the primary's log as it stands now; false
// after `timeout` (a stopped standby is not waited for).
bool waitForReplay(const DatabaseSettings &settings, std::chrono::milliseconds timeout);

struct ReplicationLag {
    std::vector<std::int64_t> millis;  // every sample of every standby
    std::int64_t unreachable = 0;      // samples of a standby that did not answer
};

// Samples each standby's replay lag every 250 ms until `end`: 0 when it has replayed all it
// received, else the age of the last transaction it replayed; a promoted one is left out.
ReplicationLag sampleReplicationLag(const std::vector<DatabaseSettings> &standbys,
                                    std::chrono::steady_clock::time_point end);
