/*
 * Opens one named Qt Sql connection from a DatabaseSettings and puts those settings into words for
 * messages. openDatabaseConnection picks the SQLite or PostgreSQL setup by kind, opens the
 * connection and, for SQLite, restricts and probes it before handing it out. The name, port and
 * options are set before open(), since Qt reads them there. A failure at any step ends as text in
 * `error`, and the registered name is removed again, so the same name can be used for another try.
 */
#include "host/service/DatabaseConnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include "host/service/DatabaseBusy.h"
#include "host/service/LocalFileName.h"
#include "host/service/SqlErrorText.h"
#include "host/service/SqliteGuard.h"

namespace {

// Immutable counts as read-only here: it gets mode=ro and QSQLITE_OPEN_READONLY as well as its own
// URI flag.
void configureSqlite(QSqlDatabase &db, const DatabaseSettings &s, SqliteOpenMode mode) {
    const bool readOnly = mode != SqliteOpenMode::ReadWrite;
    // mode=rw: a file that vanished since it was checked is not created anew.
    QString uri = sqliteFileUri(s.database, readOnly ? "ro" : "rw");
    if (mode == SqliteOpenMode::Immutable)
        uri += QStringLiteral("&immutable=1");
    db.setDatabaseName(uri);
    // Without QSQLITE_OPEN_URI SQLite would take the whole URI, "?mode=rw" included, for a plain
    // file name. The busy timeout is in milliseconds, as lockTimeoutMs is.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1%2")
                             .arg(s.lockTimeoutMs)
                             .arg(readOnly ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
}

void configurePostgres(QSqlDatabase &db, const DatabaseSettings &s) {
    db.setDatabaseName(s.database);
    db.setHostName(s.host);
    // parseDatabaseUrl leaves the port at -1 when none is given; the client library then picks its
    // own default.
    if (s.port > 0)
        db.setPort(s.port);
    db.setUserName(s.user);
    // A full server answers at once; connect_timeout bounds one that does not answer.
    QString options = QStringLiteral("connect_timeout=%1").arg(qMax(1, s.connectTimeoutS));
    // The driver takes one port; a list of servers has one each.
    if (!s.ports.isEmpty())
        options += QStringLiteral(";port='%1'").arg(s.ports);
    // These are key='value' pairs already escaped and joined by ';' in parseDatabaseUrl, so they
    // are appended as they stand.
    if (!s.options.isEmpty())
        options += QLatin1Char(';') + s.options;
    db.setConnectOptions(options);
}

// "h1:p1,h2:p2", as a URL names them.
QString serverList(const QString &hosts, int port, const QString &ports) {
    const QStringList h = hosts.split(QLatin1Char(','));
    const QStringList p = ports.split(QLatin1Char(','));
    QStringList items;
    for (qsizetype i = 0; i < h.size(); ++i) {
        // A port above 0 goes to each host. Otherwise a lone entry in `ports` serves every host
        // and a longer list is matched by position: "pg1,pg2" with "5432,5433" gives
        // "pg1:5432,pg2:5433". Splitting an empty `ports` yields one empty entry, so the hosts
        // then stand without a port.
        const QString number = port > 0 ? QString::number(port) : p.value(p.size() == 1 ? 0 : i);
        items.append(number.isEmpty() ? h[i] : h[i] + QLatin1Char(':') + number);
    }
    return items.join(QLatin1Char(','));
}

// Returns an empty string when the connection is usable. The restriction comes before the probe,
// so no statement runs here on an unrestricted connection.
QString sqliteOpenError(const DatabaseSettings &s, QSqlDatabase &db) {
    QString why;
    if (!restrictSqliteConnection(db, why))
        return QStringLiteral("无法打开数据库 %1，%2").arg(s.database, why);
    // SQLite opens any file lazily; reading the schema shows whether it is a database (and
    // completes a pending recovery).
    QSqlQuery probe(db);
    if (probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        return {};
    // The probe is a read, hence `false`: a wait is worded as a query with the read timeout.
    if (const auto busy = databaseBusyText(probe.lastError(), s, false))
        return QString::fromStdString(*busy);
    return QStringLiteral("无法打开数据库 %1，%2")
        .arg(s.database, QString::fromStdString(describeSqlError(probe.lastError())));
}

}  // namespace

// `error` must be empty on entry, because an empty `error` after the steps below is what marks
// success.
QSqlDatabase openDatabaseConnection(const DatabaseSettings &s, const QString &name,
                                    SqliteOpenMode mode, QString &error) {
    const bool sqlite = s.kind() == DatabaseKind::Sqlite;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(s.driver, name);
        if (!db.isValid()) {
            error = QStringLiteral("数据库驱动 %1 不可用").arg(s.driver);
        } else {
            if (sqlite)
                configureSqlite(db, s, mode);
            else
                configurePostgres(db, s);
            if (!db.open()) {
                error = sqlite ? QStringLiteral("无法打开数据库 %1，%2")
                                     .arg(s.database, QString::fromStdString(describeSqlError(
                                                          db.lastError(), s.driver)))
                               : QStringLiteral("无法连接数据库服务器 %1：%2")
                                     .arg(describeDatabase(s), db.lastError().text().trimmed());
            } else if (sqlite) {
                error = sqliteOpenError(s, db);
            }
        }
        if (error.isEmpty())
            return db;
        // The handle `db` has to be gone before removeDatabase, which otherwise warns that the
        // connection is still in use; the inner block ends its life here.
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return {};
}

QString describeDatabase(const DatabaseSettings &s) {
    if (s.kind() == DatabaseKind::Sqlite)
        return s.database;
    QString text;
    if (!s.user.isEmpty())
        text += s.user + QLatin1Char('@');
    text += s.host.isEmpty() ? QStringLiteral("（默认主机）") : serverList(s.host, s.port, s.ports);
    text += QLatin1Char('/') + s.database;
    // The extras are shown in URL form, for example
    // "u@pg1:5432,pg2:5433/office?read_hosts=pg2:5433".
    QStringList params;
    if (!s.options.isEmpty())
        params.append(QString(s.options).replace(QLatin1Char(';'), QLatin1Char('&')));
    if (!s.writeDatabase.isEmpty())
        params.append(QStringLiteral("write_db=") + s.writeDatabase);
    if (!s.firstReadDatabase.isEmpty())
        params.append(QStringLiteral("first_db=") + s.firstReadDatabase);
    if (!s.readHosts.isEmpty())
        params.append(QStringLiteral("read_hosts=") + serverList(s.readHosts, -1, s.readPorts));
    if (!params.isEmpty())
        text += QLatin1Char('?') + params.join(QLatin1Char('&'));
    return text;
}
