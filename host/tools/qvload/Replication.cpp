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

// One value of `sql` on `settings`' server; nullopt when it cannot be had.
std::optional<QVariant> scalar(const DatabaseSettings &settings, const char *sql) {
    try {
        ServiceDatabase database(settings, false);
        QSqlQuery q(database.db());
        if (q.exec(QString::fromLatin1(sql)) && q.next())
            return q.value(0);
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

}  // namespace

DatabaseSettings primaryOf(const DatabaseSettings &settings) {
    DatabaseSettings s = settings;
    s.readHosts.clear();
    s.readPorts.clear();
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
        s.ports.clear();
        s.host = hosts[i];
        const QString port = ports.value(ports.size() == 1 ? 0 : i);
        s.port = port.isEmpty() ? -1 : port.toInt();
        s.connectTimeoutS = 2;
        out.push_back(s);
    }
    return out;
}

bool waitForReplay(const DatabaseSettings &settings, std::chrono::milliseconds timeout) {
    const std::vector<DatabaseSettings> standbys = standbysOf(settings);
    if (standbys.empty())
        return true;
    const std::optional<QVariant> lsn =
        scalar(primaryOf(settings), "SELECT pg_current_wal_lsn()::text");
    if (!lsn)
        return false;
    const std::string sql =
        "SELECT pg_last_wal_replay_lsn() >= '" + lsn->toString().toStdString() + "'::pg_lsn";
    const Clock::time_point until = Clock::now() + timeout;
    for (const DatabaseSettings &s : standbys) {
        while (true) {
            const std::optional<QVariant> done = scalar(s, sql.c_str());
            if (!done || done->toBool())
                break;  // replayed, or not there to wait for
            if (Clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return true;
}

ReplicationLag sampleReplicationLag(const std::vector<DatabaseSettings> &standbys,
                                    Clock::time_point end) {
    ReplicationLag lag;
    if (standbys.empty())
        return lag;
    // Each standby's connection is kept; one that failed is opened again at the next sample.
    std::vector<std::unique_ptr<ServiceDatabase>> open(standbys.size());
    // -1: promoted, no standby any more.
    const char *sql =
        "SELECT CASE WHEN NOT pg_is_in_recovery() THEN -1 "
        "WHEN pg_last_wal_receive_lsn() = pg_last_wal_replay_lsn() "
        "THEN 0 ELSE CAST(EXTRACT(EPOCH FROM clock_timestamp() - "
        "pg_last_xact_replay_timestamp()) * 1000 AS bigint) END";
    for (Clock::time_point next = Clock::now(); next < end;
         next += std::chrono::milliseconds(250)) {
        std::this_thread::sleep_until(next);
        for (std::size_t i = 0; i < standbys.size(); ++i) {
            try {
                if (!open[i])
                    open[i] = std::make_unique<ServiceDatabase>(standbys[i], false);
                QSqlQuery q(open[i]->db());
                if (q.exec(QString::fromLatin1(sql)) && q.next() && !q.value(0).isNull()) {
                    if (const qlonglong ms = q.value(0).toLongLong(); ms >= 0)
                        lag.millis.push_back(ms);
                    continue;
                }
            } catch (const std::exception &) {
            }
            open[i].reset();
            ++lag.unreachable;
        }
    }
    return lag;
}
