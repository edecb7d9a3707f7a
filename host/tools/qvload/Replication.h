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
    std::int64_t unreachable = 0;      // samples a server did not answer
};

// Every 250 ms until `end`: the time from the primary's log position then until each standby
// has replayed it (a promoted one counts as there at once). It includes a round trip to each
// server, a millisecond or two here.
ReplicationLag sampleReplicationLag(const DatabaseSettings &primary,
                                    const std::vector<DatabaseSettings> &standbys,
                                    std::chrono::steady_clock::time_point end);
