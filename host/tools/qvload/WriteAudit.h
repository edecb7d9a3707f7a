#pragma once

// The check in SQL that concurrent writes neither lost nor doubled an update: before a run the
// day's open exceptions and the verification state of the verifiers' account sets; afterwards,
// against the writes the desktops were told succeeded, what the tables hold.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/service/ServiceConnections.h"

struct AuditOutcome {
    std::int64_t confirmed = 0;   // records whose table state is what the desktops were told
    std::int64_t lost = 0;        // a write the desktops were told of is not in the table
    std::int64_t doubled = 0;     // a write was told to two desktops or applied on top of itself
    std::int64_t unreported = 0;  // changed in the table, no desktop told so
};

class WriteAudit {
public:
    // Reads the day's open exceptions. Raises Exception.
    WriteAudit(DatabaseSettings settings, std::int32_t businessDay);

    // Read the tables again. Raise Exception.
    AuditOutcome checkClears(const std::vector<std::string> &cleared) const;
    // Each account set's verifications (+1) and cancellations (-1) alternate: from its state
    // before, their sum gives its state now, and never leaves 0..1.
    AuditOutcome checkVerifications(const std::vector<std::pair<int, int>> &changes) const;

    std::size_t openAtStart() const { return m_open.size(); }

private:
    // Exception key → its rows: open now (true) or resolved.
    std::map<std::string, std::vector<bool>> read() const;
    // The verifiers' account sets: 1 verified, 0 not (other states are left out).
    std::map<int, int> readVerified() const;

    DatabaseSettings m_settings;
    std::int32_t m_day;
    std::map<std::string, std::size_t> m_open;  // key → rows open before the run
    std::map<int, int> m_verified;              // account set → verified before the run
};
