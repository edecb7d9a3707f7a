#pragma once

// Which server a read method runs on when hot standbys are configured. A standby replays the
// primary's log a little later; a desktop that reads there just after its own write would see the
// state before it. So the service remembers, per table, the primary's log position after its
// last write to it (the catalogue's writes="..."), and a read method whose tables (reads="...")
// were written goes to the primary until the standby has replayed past that position. A standby
// that lags more than the bound behind what it received serves nothing either.

#include <QSqlDatabase>
#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A log position ("16/B374D848") as a number; 0 for text that is none.
std::uint64_t parseWalPosition(const QString &text);

// The primary's positions after this service's writes, by table; shared by its threads.
class WrittenTables {
public:
    // "*" stands for any table.
    void record(const std::vector<std::string> &tables, std::uint64_t position);
    // The position a standby must have replayed for a method reading `tables`.
    std::uint64_t neededFor(const std::vector<std::string> &tables) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::uint64_t> m_positions;
    std::uint64_t m_anyTable = 0;  // a write that did not say which tables
    std::uint64_t m_highest = 0;
};

// What one thread's standby connection last reported.
struct StandbyState {
    std::uint64_t replayed = 0;
    bool lagging = false;  // past the bound, or not streaming
    std::chrono::steady_clock::time_point checkedAt;
};

// Whether the standby behind `db` may run a read that needs `needed` replayed. Asks the server
// when the last answer is older than a second or too low; false when that fails (the caller
// drops the connection then: `failed` is set).
bool standbyServes(QSqlDatabase &db, StandbyState &state, std::uint64_t needed, int maxLagMs,
                   bool &failed);

// Which of `count` standbys a new service reads first: the services of one process take them in
// turn from a start chosen at random per process, so that the desktops of an office (a process
// each) and the simulated ones of a load run (many in one) spread their reads over all of them.
std::size_t firstStandby(std::size_t count);

// The primary's log position now, after a commit on `db`; 0 when it cannot be read.
std::uint64_t currentWalPosition(QSqlDatabase &db);
