/*
 * Checks that a write failing as it runs leaves nothing on the pooled PostgreSQL connections that
 * trips a later process. The test builds a database and a two-method catalogue, opens two server
 * connections in the write pool, then runs the desktop program twice: the failing method first,
 * the working one after it. That order matters, as the second process has to meet connections the
 * first has used.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include "ServiceFixture.h"

namespace {

// Behind a transaction pooler every statement outside a transaction may land on another server
// connection. The fixture's pooler hands them out in turn, so one the service frees too late
// lands on the wrong one at once.
class PostgresPooler : public PostgresDatabaseFixture {
protected:
    struct Run {
        int failures = -1;
        QString out, err;
    };

    // The program's exit code is its number of failures, so count has to stay below 100, the code
    // it returns when it cannot run at all; -1 marks a crash.
    Run desktop(const QString &url, const QString &catalogue, const char *method, int count) {
        QProcess p;
        p.start(QStringLiteral(QV_POOLED_DESKTOP),
                {url, catalogue, QString::fromLatin1(method), QString::number(count)});
        EXPECT_TRUE(p.waitForFinished(120'000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
};

TEST_F(PostgresPooler, AFailedWriteLeavesNoStatementForTheNextProcess) {
    const TestPgServer &server = TestPgServer::get();
    if (!server.pooled())
        GTEST_SKIP() << "only behind the pooler";
    m_name = TestPgServer::createDatabase(QStringLiteral("qvpool"));
    // Starts empty, yet Fails still divides: an aggregate without GROUP BY gives one row, so it
    // computes 1 / (0 - 0).
    scalar(server.settings(m_name), QStringLiteral("CREATE TABLE pooled_writes (n int)"));
    const QString catalogue = path("catalogue.xml");
    {
        QFile file(catalogue);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The failure comes as the statement runs, after it was prepared.
        file.write(R"(<catalogue>
          <method name="Fails" access="write">
            <sql>INSERT INTO pooled_writes SELECT 1 / (COUNT(*) - COUNT(*)) FROM pooled_writes</sql>
          </method>
          <method name="Works" access="write">
            <sql>INSERT INTO pooled_writes VALUES (1)</sql>
          </method>
        </catalogue>)");
    }

    // Two server connections in the write pool, both idle: held at once, then given back.
    {
        const DatabaseSettings write = [&] {
            DatabaseSettings s = server.settings(m_name);
            s.database = s.writeDatabase;
            return s;
        }();
        QSqlDatabase first = QSqlDatabase::addDatabase("QPSQL", "pool-first");
        QSqlDatabase second = QSqlDatabase::addDatabase("QPSQL", "pool-second");
        for (QSqlDatabase *db : {&first, &second}) {
            db->setHostName(write.host);
            db->setPort(write.port);
            db->setUserName(write.user);
            db->setDatabaseName(write.database);
            ASSERT_TRUE(db->open()) << db->lastError().text().toStdString();
            // A pooler ties a server connection to a client until its transaction ends, so two
            // transactions open together need two connections. Committing the first before the
            // second begins could let both share one.
            ASSERT_TRUE(db->transaction());
            ASSERT_TRUE(QSqlQuery(*db).exec(QStringLiteral("SELECT 1")));
        }
        first.commit();
        second.commit();
        first.close();
        second.close();
    }
    // Removed only after the block has destroyed the handles; Qt warns of a connection still in
    // use otherwise.
    QSqlDatabase::removeDatabase("pool-first");
    QSqlDatabase::removeDatabase("pool-second");

    const QString url = server.url(m_name);
    const Run failing = desktop(url, catalogue, "Fails", 3);
    EXPECT_EQ(failing.failures, 3) << failing.out.toStdString() << failing.err.toStdString();
    EXPECT_EQ(failing.out.count(QStringLiteral("division by zero")), 3)
        << failing.out.toStdString();
    // Qt's PostgreSQL driver prints this warning when its DEALLOCATE fails, even though the call
    // itself reports nothing.
    EXPECT_FALSE(failing.err.contains(QStringLiteral("Unable to free statement")))
        << failing.err.toStdString();

    // Four calls over two warmed connections, so a leftover statement on either is met. Each
    // success inserts one row, hence the count of 4 below.
    const Run next = desktop(url, catalogue, "Works", 4);
    EXPECT_EQ(next.failures, 0) << next.out.toStdString() << next.err.toStdString();
    EXPECT_EQ(scalar(server.settings(m_name), QStringLiteral("SELECT COUNT(*) FROM pooled_writes"))
                  .toInt(),
              4);
}

}  // namespace
