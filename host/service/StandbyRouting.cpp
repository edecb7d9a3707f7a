#include "host/service/StandbyRouting.h"

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <random>

std::uint64_t parseWalPosition(const QString &text) {
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash <= 0)
        return 0;
    bool okHigh = false, okLow = false;
    const std::uint64_t high = text.left(slash).toULongLong(&okHigh, 16);
    const std::uint64_t low = text.mid(slash + 1).toULongLong(&okLow, 16);
    if (!okHigh || !okLow || high > 0xffffffffULL || low > 0xffffffffULL)
        return 0;
    return (high << 32) | low;
}

void WrittenTables::record(const std::vector<std::string> &tables, std::uint64_t position) {
    std::lock_guard lock(m_mutex);
    m_highest = std::max(m_highest, position);
    for (const std::string &t : tables) {
        if (t == "*")
            m_anyTable = std::max(m_anyTable, position);
        std::uint64_t &p = m_positions[t];
        p = std::max(p, position);
    }
}

std::uint64_t WrittenTables::neededFor(const std::vector<std::string> &tables) const {
    std::lock_guard lock(m_mutex);
    if (tables.empty())
        return 0;
    std::uint64_t needed = m_anyTable;
    for (const std::string &t : tables) {
        if (t == "*")
            return m_highest;
        if (const auto it = m_positions.find(t); it != m_positions.end())
            needed = std::max(needed, it->second);
    }
    return needed;
}

bool standbyServes(QSqlDatabase &db, StandbyState &state, std::uint64_t needed, int maxLagMs,
                   bool &failed) {
    using namespace std::chrono;
    failed = false;
    const auto now = steady_clock::now();
    if (now - state.checkedAt < seconds(1) && state.replayed >= needed)
        return !state.lagging;
    // Lag counts only while the standby has received more than it replayed: an idle primary
    // sends nothing, and its last commit may be long ago. A standby whose WAL receiver is not
    // connected (its primary died, or it was cut off) has received nothing more and would look
    // caught up: -1. The view shows an ordinary role the receiver's pid only, not its status,
    // and only while it is connected; a connection that stalls silently ends after the
    // standby's wal_receiver_timeout.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
            "SELECT pg_last_wal_replay_lsn()::text, CASE WHEN NOT EXISTS (SELECT 1 FROM "
            "pg_stat_wal_receiver WHERE coalesce(status, 'streaming') = 'streaming') THEN -1 "
            "WHEN pg_last_wal_receive_lsn() > pg_last_wal_replay_lsn() THEN EXTRACT(epoch FROM "
            "now() - pg_last_xact_replay_timestamp()) * 1000 ELSE 0 END")) ||
        !q.next()) {
        failed = true;
        return false;
    }
    state.replayed = parseWalPosition(q.value(0).toString());
    const double lagMs = q.value(1).toDouble();
    state.lagging = lagMs < 0 || lagMs > maxLagMs;
    state.checkedAt = now;
    return !state.lagging && state.replayed >= needed;
}

std::size_t firstStandby(std::size_t count) {
    static const std::size_t start = std::random_device{}();
    static std::atomic<std::size_t> next{0};
    return count == 0 ? 0 : (start + next.fetch_add(1)) % count;
}

std::uint64_t currentWalPosition(QSqlDatabase &db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT pg_current_wal_lsn()::text")) || !q.next())
        return 0;
    return parseWalPosition(q.value(0).toString());
}
