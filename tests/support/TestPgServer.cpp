/*
 * Reads the state file of the private PostgreSQL server once and uses it to build service
 * settings, URLs and connections. Everything here that needs the server goes through
 * TestPgServer::get(), which also sets PGPASSFILE before the first login. Databases are created
 * and dropped over a short-lived administrative connection straight to the server, while service
 * settings point at the pooler when there is one. A case therefore creates its database first,
 * then takes settings() or url() for that name, and drops it at the end.
 */
#include "tests/support/TestPgServer.h"

#include <unistd.h>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

#include "platform/data/Exceptions.h"

namespace {

// Shared by all createDatabase() calls in the process, so two databases with the same stem get
// different numbers.
std::atomic<int> g_databases{0};

// The server's administrative database, for creating and dropping the tests' databases.
class AdminConnection {
public:
    // No password is set here: get() must have run first, since it puts PGPASSFILE in place. The
    // connection name is fixed, so only one of these may exist at a time.
    AdminConnection() {
        const TestPgServer &server = TestPgServer::get();
        m_db = QSqlDatabase::addDatabase("QPSQL", "fixture-admin");
        m_db.setHostName("127.0.0.1");
        m_db.setPort(server.port);
        m_db.setUserName(server.admin);
        m_db.setDatabaseName("postgres");
        if (!m_db.open()) {
            // The destructor does not run when a constructor throws, so the connection is removed
            // here. The error text is copied first, because the handle is emptied before the
            // removal.
            const std::string text = m_db.lastError().text().toStdString();
            m_db = QSqlDatabase();
            QSqlDatabase::removeDatabase("fixture-admin");
            throw Exception("测试服务器无法连接：" + text);
        }
    }
    ~AdminConnection() {
        m_db.close();
        // Qt wants no handle left on a connection when it is removed by name, so the member is
        // emptied first.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase("fixture-admin");
    }
    void exec(const QString &sql) {
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            throw Exception(sql.toStdString() + "：" + q.lastError().text().toStdString());
    }

private:
    QSqlDatabase m_db;
};

}  // namespace

std::string testDriverName(const ::testing::TestParamInfo<TestDriver> &info) {
    return info.param == TestDriver::Sqlite ? "Sqlite" : "Postgres";
}

const TestPgServer &TestPgServer::get() {
    // Runs once per process. Without a readable state file the result keeps port -1 and PGPASSFILE
    // is left alone.
    static const TestPgServer server = [] {
        TestPgServer s;
        const QString state = qEnvironmentVariable("QV_TEST_PG_STATE");
        QFile file(state);
        if (state.isEmpty() || !file.open(QIODevice::ReadOnly))
            return s;
        // Each line is split at its first '=', so a value may contain more of them. Lists lose
        // their first and last character and are split at spaces: "(6001 6002)" becomes the ports
        // 6001 and 6002. Unknown keys are ignored.
        for (const QByteArray &line : file.readAll().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            const QByteArray key = line.left(eq);
            const QString value = QString::fromUtf8(line.mid(eq + 1));
            if (key == "QV_PG_SOCKET_DIR")
                s.socketDir = value;
            else if (key == "QV_PG_PORT")
                s.port = value.toInt();
            else if (key == "QV_PG_ADMIN")
                s.admin = value;
            else if (key == "QV_PG_USER")
                s.user = value;
            else if (key == "QV_PG_DESKTOPS")
                s.desktops = value.mid(1, value.size() - 2).split(' ', Qt::SkipEmptyParts);
            else if (key == "QV_PG_PASSFILE")
                s.passFile = value;
            else if (key == "QV_PGB_PORT")
                s.poolerPort = value.toInt();
            else if (key == "QV_PGB_SCRIPT")
                s.poolerScript = value;
            else if (key == "QV_PGR_PORTS")
                for (const QString &port :
                     value.mid(1, value.size() - 2).split(' ', Qt::SkipEmptyParts))
                    s.standbyPorts.append(port.toInt());
            else if (key == "QV_PGR_SCRIPT")
                s.standbyScript = value;
        }
        // The password reaches the client library only through its password file.
        qputenv("PGPASSFILE", s.passFile.toLocal8Bit());
        return s;
    }();
    // The check stands outside the initializer, so a missing server raises on every call, without
    // the file being read again.
    if (server.port <= 0)
        throw Exception("没有测试用的 PostgreSQL 服务器（QV_TEST_PG_STATE 未指向其状态文件）");
    return server;
}

DatabaseSettings TestPgServer::settings(const QString &database, const QString &role) const {
    DatabaseSettings s;
    s.driver = QStringLiteral("QPSQL");
    s.host = QStringLiteral("127.0.0.1");
    // The port and the extra database names must change together, as the "_write" and "_first"
    // entries are set only for the pooler.
    s.port = pooled() ? poolerPort : port;
    s.user = role.isEmpty() ? user : role;
    s.database = database;
    if (pooled()) {
        s.writeDatabase = database + QStringLiteral("_write");
        s.firstReadDatabase = database + QStringLiteral("_first");
    }
    return s;
}

QString TestPgServer::url(const QString &database) const {
    const QString url = QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
                            .arg(user)
                            .arg(pooled() ? poolerPort : port)
                            .arg(database);
    // Both %1 markers are filled by the one arg(): for database "t" the ending is
    // "?write_db=t_write&first_db=t_first".
    return pooled() ? url + QStringLiteral("?write_db=%1_write&first_db=%1_first").arg(database)
                    : url;
}

void TestPgServer::standbys(const QStringList &args) const {
    if (standbyScript.isEmpty())
        throw Exception("没有测试用的备用服务器");
    // The state file goes in after the action: {"ctl", "1", "stop"} runs the script with "ctl",
    // the state file, "1", "stop".
    if (QProcess::execute(standbyScript,
                          QStringList{args.value(0), qEnvironmentVariable("QV_TEST_PG_STATE")} +
                              args.mid(1)) != 0)
        throw Exception("备用服务器操作失败：" + args.join(' ').toStdString());
}

QString TestPgServer::createDatabase(const QString &stem) {
    // Stem "orders" in process 812 gives "orders_812_0" on the first call. The name goes unquoted
    // into the SQL, where PostgreSQL folds it to lower case, so the stem must be a plain
    // lower-case identifier.
    const QString name =
        QStringLiteral("%1_%2_%3").arg(stem).arg(getpid()).arg(g_databases.fetch_add(1));
    AdminConnection().exec(
        QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, TestPgServer::get().user));
    const TestPgServer &server = TestPgServer::get();
    if (server.pooled() && QProcess::execute(server.poolerScript,
                                             {QStringLiteral("add"),
                                              qEnvironmentVariable("QV_TEST_PG_STATE"), name}) != 0)
        throw Exception("连接池未能加入数据库 " + name.toStdString());
    return name;
}

void TestPgServer::dropDatabase(const QString &name) {
    // FORCE: a connection a failed case left open does not keep the database.
    AdminConnection().exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

QSqlDatabase OpenTestConnection(const DatabaseSettings &settings, const QString &name) {
    QSqlDatabase db = QSqlDatabase::addDatabase(settings.driver, name);
    db.setDatabaseName(settings.database);
    db.setHostName(settings.host);
    // The driver is tested first so that a SQLite connection never calls get(), which raises when
    // there is no server. Pooler settings are recognised by their port, which is then swapped for
    // the server's.
    const bool behindPooler = databaseKind(settings.driver) == DatabaseKind::Postgres &&
                              TestPgServer::get().pooled() &&
                              settings.port == TestPgServer::get().poolerPort;
    db.setPort(behindPooler ? TestPgServer::get().port : settings.port);
    db.setUserName(settings.user);
    // A failed open raises nothing; the caller sees it from isOpen() on the returned handle.
    db.open();
    return db;
}
