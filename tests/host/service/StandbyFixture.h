#pragma once

// A database on the tests' primary with two hot standbys (pg-standbys), a catalogue whose
// methods say which server ran them, and waits for the standbys to replay.

#include "ServiceFixture.h"

class StandbyFixture : public PostgresDatabaseFixture {
protected:
    void SetUp() override;

    // The service's settings: every server in the list for writes, the standbys for reads.
    DatabaseSettings replicated(int maxLagS = 5) const;
    // A connection straight to the server on `port`, as the owner or as the superuser.
    DatabaseSettings on(int port, bool admin = false) const;
    // Until each running standby has replayed what the server on `primaryPort` has written.
    void waitForReplay(int primaryPort);

    // Pauses (or resumes) replay on every standby; returns once each has paused.
    void pauseReplay(bool pause);
    // Whether `sql` is true on every standby.
    bool each(const QString &sql);

    // Runs `method` (ReadT, ReadOther, Bump) and says where: 1 a standby, 0 the primary; the
    // value of its first column in `value`. -1 when it failed (the error in `error`).
    int where(SqlBusinessService &s, const char *method, std::int64_t *value = nullptr,
              std::string *error = nullptr);
    // The port of the server that ran `method` (ReadT, ReadOther); -1 when it failed.
    int serverPort(SqlBusinessService &s, const char *method);

    static ServiceCatalogue catalogue();
};
