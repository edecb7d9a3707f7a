/*
 * Gives the standby tests a small database on a primary server that is replicated to its standbys,
 * and the means to steer and observe them. Settings are built either for the whole group or for
 * one server by its port. Replay on the standbys can be awaited, paused and resumed. The
 * catalogue's statements report which kind of server ran them, and the helpers turn that answer
 * into a number a test can compare.
 */
#include "StandbyFixture.h"

#include <QSqlQuery>
#include <QThread>
#include <chrono>

#include "hostapi/core/RowsetXml.h"

// The name must be set before any settings are made, as they are built from it. The final wait
// lets a test start with both tables and their rows on every running standby.
void StandbyFixture::SetUp() {
    ServiceFixture::SetUp();
    m_name = TestPgServer::createDatabase(QStringLiteral("qvstandby"));
    const DatabaseSettings primary = on(TestPgServer::get().port);
    scalar(primary, QStringLiteral("CREATE TABLE t (n int)"));
    scalar(primary, QStringLiteral("INSERT INTO t VALUES (0)"));
    scalar(primary, QStringLiteral("CREATE TABLE other (x int)"));
    scalar(primary, QStringLiteral("INSERT INTO other VALUES (7)"));
    waitForReplay(TestPgServer::get().port);
}

// Hosts and ports are parallel lists matched by position, with the primary first; the read lists
// hold the standbys alone. With a primary on 5001 and standbys on 5002 and 5003, ports is
// "5001,5002,5003" and readPorts is "5002,5003". The single port is set to -1 because the list
// takes its place. The lag is given in seconds and stored in milliseconds, so 3 becomes 3000.
DatabaseSettings StandbyFixture::replicated(int maxLagS) const {
    const TestPgServer &server = TestPgServer::get();
    DatabaseSettings s = server.settings(m_name);
    QStringList hosts, ports, readHosts, readPorts;
    hosts << QStringLiteral("127.0.0.1");
    ports << QString::number(server.port);
    for (const int port : server.standbyPorts) {
        hosts << QStringLiteral("127.0.0.1");
        ports << QString::number(port);
        readHosts << QStringLiteral("127.0.0.1");
        readPorts << QString::number(port);
    }
    s.host = hosts.join(',');
    s.port = -1;
    s.ports = ports.join(',');
    s.readHosts = readHosts.join(',');
    s.readPorts = readPorts.join(',');
    s.maxStandbyLagMs = maxLagS * 1000;
    s.connectTimeoutS = 2;
    return s;
}

// Addresses exactly one server, whatever its role, so a test can look at a standby directly.
DatabaseSettings StandbyFixture::on(int port, bool admin) const {
    const TestPgServer &server = TestPgServer::get();
    DatabaseSettings s = server.settings(m_name, admin ? server.admin : QString());
    s.port = port;
    return s;
}

// Takes the primary's log position once and waits until each standby has replayed that far; writes
// made later are not covered. The port is a parameter because a former standby may be the primary,
// and it is then skipped in the loop.
void StandbyFixture::waitForReplay(int primaryPort) {
    const QString target =
        scalar(on(primaryPort), QStringLiteral("SELECT pg_current_wal_lsn()::text")).toString();
    for (const int port : TestPgServer::get().standbyPorts) {
        if (port == primaryPort)
            continue;
        // Each standby has 60 seconds of its own, counted from when its turn comes.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (true) {
            QSqlDatabase db = OpenTestConnection(on(port), QStringLiteral("replay-wait"));
            bool done = !db.isOpen();  // a stopped standby replays nothing
            if (!done) {
                QSqlQuery q(db);
                done = q.exec(QStringLiteral("SELECT pg_last_wal_replay_lsn() >= '%1'::pg_lsn")
                                  .arg(target)) &&
                       q.next() && q.value(0).toBool();
            }
            db.close();
            // The handle must let go of the connection before its removal; the name is then free
            // for the next round.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("replay-wait"));
            if (done)
                break;
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "standby " << port << " stuck";
            QThread::msleep(20);
        }
    }
}

// A pause is a request the standby takes at its next log record: until each says "paused", a
// write on the primary gives it one.
void StandbyFixture::pauseReplay(bool pause) {
    const TestPgServer &server = TestPgServer::get();
    // Resuming returns at once without waiting for the standbys to catch up; waitForReplay does
    // that.
    for (const int port : server.standbyPorts)
        scalar(on(port, true), pause ? QStringLiteral("SELECT pg_wal_replay_pause()")
                                     : QStringLiteral("SELECT pg_wal_replay_resume()"));
    if (!pause)
        return;
    for (int round = 0;
         round < 100 && !each(QStringLiteral("SELECT pg_get_wal_replay_pause_state() = 'paused'"));
         ++round) {
        // Leaves the value as it is but still writes a log record, and keeps away from table t.
        scalar(on(server.port), QStringLiteral("UPDATE other SET x = x"));
        QThread::msleep(50);
    }
    ASSERT_TRUE(each(QStringLiteral("SELECT pg_get_wal_replay_pause_state() = 'paused'")));
}

// Stops at the first standby that doesn't answer true; with no standbys the result is true.
bool StandbyFixture::each(const QString &sql) {
    for (const int port : TestPgServer::get().standbyPorts) {
        if (!scalar(on(port, true), sql).toBool())
            return false;
    }
    return true;
}

namespace {

// Gives null for a failed call, an unreadable reply or any number of rows but one. Only the failed
// call fills in the error. On success the recordset stands on its row, so callers can read values
// at once.
RecordsetPtr oneRow(SqlBusinessService &s, const char *method, std::string *error) {
    std::string reply, failure, reason;
    if (s.call(method, "<Param/>", reply, failure) < 0) {
        if (error)
            *error = failure;
        return nullptr;
    }
    RecordsetPtr rs = readRowsetXml(reply, &reason);
    if (!rs || rs->RecordCount() != 1)
        return nullptr;
    rs->setAbsolutePosition(1);
    return rs;
}

}  // namespace

// Returns 1 if a standby ran the method, 0 if the primary did and -1 if there was no usable row.
// The value is the first column and stays untouched on failure.
int StandbyFixture::where(SqlBusinessService &s, const char *method, std::int64_t *value,
                          std::string *error) {
    const RecordsetPtr rs = oneRow(s, method, error);
    if (!rs)
        return -1;
    if (value)
        *value = rs->value(0).toInt();
    return static_cast<int>(rs->value("standby").toInt());
}

// Needs a method that returns a port column, which ReadT and ReadOther do and Bump does not.
int StandbyFixture::serverPort(SqlBusinessService &s, const char *method) {
    const RecordsetPtr rs = oneRow(s, method, nullptr);
    return rs ? static_cast<int>(rs->value("port").toInt()) : -1;
}

// Bump declares that it writes t, which ReadT declares it reads and ReadOther does not, so a test
// can compare a read touched by a write with an unrelated one. The standby column is 1 on a server
// in recovery and 0 otherwise.
ServiceCatalogue StandbyFixture::catalogue() {
    return ServiceCatalogue::parse(R"(<catalogue>
      <method name="ReadT" access="read" reads="t">
        <column name="n" type="int"/><column name="standby" type="int"/><column name="port" type="int"/>
        <sql>SELECT n, CASE WHEN pg_is_in_recovery() THEN 1 ELSE 0 END AS standby, inet_server_port() AS port FROM t</sql>
      </method>
      <method name="ReadOther" access="read" reads="other">
        <column name="x" type="int"/><column name="standby" type="int"/><column name="port" type="int"/>
        <sql>SELECT x, CASE WHEN pg_is_in_recovery() THEN 1 ELSE 0 END AS standby, inet_server_port() AS port FROM other</sql>
      </method>
      <method name="Bump" access="write" writes="t">
        <column name="n" type="int"/><column name="standby" type="int"/>
        <sql>UPDATE t SET n = n + 1 RETURNING n, CASE WHEN pg_is_in_recovery() THEN 1 ELSE 0 END AS standby</sql>
      </method>
    </catalogue>)");
}
