/*
 * Derives the settings for the primary and for each standby from one configuration, then compares
 * log positions between them. Both the wait and the sampler read the primary's current WAL
 * position once, then poll a standby until its replay position has reached it. Their queries go
 * through one helper that opens a connection on demand and drops it on failure, so the caller
 * holds the connection slot between polls. A failed query therefore appears as an empty optional,
 * never as an exception derived from std::exception.
 */
#include "host/tools/qvload/Replication.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <thread>

#include "host/service/ServiceDatabase.h"

namespace {

using Clock = std::chrono::steady_clock;

// One value of `sql` on `settings`' server, on the connection `db` keeps (opened when there is
// none, dropped when it failed); nullopt when it cannot be had.
std::optional<QVariant> valueOn(std::unique_ptr<ServiceDatabase> &db,
                                const DatabaseSettings &settings, const QString &sql) {
    try {
        if (!db)
            db = std::make_unique<ServiceDatabase>(settings, false);
        // The query lives inside the try block, so it is destroyed before the reset below can
        // close its connection.
        QSqlQuery q(db->db());
        if (q.exec(sql) && q.next())
            return q.value(0);
    } catch (const std::exception &) {
    }
    // Reached after an exception, a failed query or an empty result. Dropping the connection makes
    // the next call open a new one instead of reusing a broken one.
    db.reset();
    return std::nullopt;
}

std::int64_t millisSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

}  // namespace

DatabaseSettings primaryOf(const DatabaseSettings &settings) {
    DatabaseSettings s = settings;
    s.readHosts.clear();
    s.readPorts.clear();
    // Only a list of hosts needs the server chosen by role. Existing options "x=1" become
    // "x=1;target_session_attrs='read-write'"; empty options get no leading separator.
    if (s.kind() == DatabaseKind::Postgres && s.host.contains(QLatin1Char(',')) &&
        !s.options.contains(QLatin1String("target_session_attrs=")))
        s.options += (s.options.isEmpty() ? QString() : QStringLiteral(";")) +
                     QStringLiteral("target_session_attrs='read-write'");
    return s;
}

std::vector<DatabaseSettings> standbysOf(const DatabaseSettings &settings) {
    std::vector<DatabaseSettings> out;
    if (settings.kind() != DatabaseKind::Postgres || settings.readHosts.isEmpty())
        return out;
    const QStringList hosts = settings.readHosts.split(QLatin1Char(','));
    const QStringList ports = settings.readPorts.split(QLatin1Char(','));
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        DatabaseSettings s = settings;
        s.readHosts.clear();
        s.readPorts.clear();
        // The list of ports belongs to the original hosts; each copy names one server with the
        // single port set below.
        s.ports.clear();
        s.host = hosts[i];
        // One port serves every host; otherwise ports pair with hosts by position. Hosts "a,b"
        // with "5433" both use 5433, while with "5433,5434" b gets 5434. A missing entry reads as
        // empty and becomes -1.
        const QString port = ports.value(ports.size() == 1 ? 0 : i);
        s.port = port.isEmpty() ? -1 : port.toInt();
        // Keeps an attempt to reach a stopped standby short, since the callers poll the standbys
        // one after another.
        s.connectTimeoutS = 2;
        out.push_back(s);
    }
    return out;
}

bool waitForReplay(const DatabaseSettings &settings, std::chrono::milliseconds timeout) {
    const std::vector<DatabaseSettings> standbys = standbysOf(settings);
    if (standbys.empty())
        return true;
    std::unique_ptr<ServiceDatabase> db;
    // The target is read once, so writes made during the wait do not move it further away.
    const std::optional<QVariant> lsn =
        valueOn(db, primaryOf(settings), QStringLiteral("SELECT pg_current_wal_lsn()::text"));
    if (!lsn)
        return false;
    const QString sql =
        QStringLiteral("SELECT pg_last_wal_replay_lsn() >= '%1'::pg_lsn").arg(lsn->toString());
    // One deadline covers all standbys together, not each in turn.
    const Clock::time_point until = Clock::now() + timeout;
    for (const DatabaseSettings &s : standbys) {
        // The slot is shared, and the helper reuses whatever connection it finds; without this
        // reset the next standby's query would go to the previous server.
        db.reset();
        while (true) {
            const std::optional<QVariant> done = valueOn(db, s, sql);
            if (!done || done->toBool())
                break;  // replayed, or not there to wait for
            // Tested after the query, so even a standby reached past the deadline is asked once
            // before the wait fails.
            if (Clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return true;
}

ReplicationLag sampleReplicationLag(const DatabaseSettings &primary,
                                    const std::vector<DatabaseSettings> &standbys,
                                    Clock::time_point end) {
    ReplicationLag lag;
    if (standbys.empty())
        return lag;
    // Connections are kept; one that failed is opened again at the next sample.
    std::unique_ptr<ServiceDatabase> source;
    // One slot per standby, matched by index, so that opening a connection is not part of every
    // sample.
    std::vector<std::unique_ptr<ServiceDatabase>> open(standbys.size());
    // The schedule advances in fixed steps from the start. A round that overruns does not shift
    // it: the sleep returns at once for a time already past.
    for (Clock::time_point next = Clock::now(); next < end;
         next += std::chrono::milliseconds(250)) {
        std::this_thread::sleep_until(next);
        // The time from the primary's log position now until each standby has replayed it.
        const Clock::time_point asked = Clock::now();
        const std::optional<QVariant> lsn =
            valueOn(source, primary, QStringLiteral("SELECT pg_current_wal_lsn()::text"));
        // Without a target no standby can be measured, so the whole round counts once here,
        // however many standbys there are.
        if (!lsn) {
            ++lag.unreachable;
            continue;
        }
        // A promoted server has left recovery, so the first condition already makes the result
        // true, whatever its replay position says.
        const QString replayed =
            QStringLiteral(
                "SELECT NOT pg_is_in_recovery() OR pg_last_wal_replay_lsn() >= '%1'::pg_lsn")
                .arg(lsn->toString());
        for (std::size_t i = 0; i < standbys.size(); ++i) {
            while (true) {
                const std::optional<QVariant> done = valueOn(open[i], standbys[i], replayed);
                if (!done) {
                    ++lag.unreachable;
                    break;
                }
                // One not there by the end counts as lagging until then.
                if (done->toBool() || Clock::now() >= end) {
                    lag.millis.push_back(millisSince(asked));
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
    return lag;
}
