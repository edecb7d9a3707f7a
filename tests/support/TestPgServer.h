#pragma once

// The tests' private PostgreSQL server, and the cases that run on both drivers.

#include <gtest/gtest.h>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <string>

#include "host/service/ServiceConnections.h"

enum class TestDriver { Sqlite, Postgres };

// "Sqlite", "Postgres": the suffix of each parameterised case's name.
std::string testDriverName(const ::testing::TestParamInfo<TestDriver> &info);

// The private server the ctest fixture "pg" started (its state file is named by
// QV_TEST_PG_STATE): TCP on 127.0.0.1, the passwords from the cluster's password file, which
// PGPASSFILE names for the client library. Its superuser only administers; the service runs as
// the owner of the tables or as desktop roles (members of the desktops' group role).
struct TestPgServer {
    QString socketDir;
    int port = -1;
    QString admin;  // the superuser
    QString user;   // the owner role, which creates the schema
    QStringList desktops;
    QString passFile;
    // Behind the pooler pg-bouncer started (the state file is its own): the service connects
    // there, to the database's entry for reads and to its "_write" entry for writes; the
    // administration and the test's own connections go to the server.
    int poolerPort = -1;
    QString poolerScript;

    bool pooled() const { return poolerPort > 0; }

    // With the two hot standbys pg-standbys started (the state file is theirs): their ports, and
    // the script that starts, stops and promotes them ("ctl N start|stop|promote") or ends the
    // primary ("kill-primary"); run() raises Exception when it fails.
    QList<int> standbyPorts;
    QString standbyScript;
    void standbys(const QStringList &args) const;

    // Raises Exception when no server was started for this test.
    static const TestPgServer &get();
    // As the owner role, or as `role` (a desktop role, or the superuser to see it refused).
    DatabaseSettings settings(const QString &database, const QString &role = {}) const;
    // A URL for --db: "postgresql://OWNER@127.0.0.1:PORT/name", behind the pooler with
    // "?write_db=name_write".
    QString url(const QString &database) const;

    // Administration on the server's own database: a new empty database named from `stem`,
    // unique in this run and owned by the owner role (given its pooler entries when pooled), and
    // dropping one (connections it still has are ended). Raise Exception.
    static QString createDatabase(const QString &stem);
    static void dropDatabase(const QString &name);
};

// A connection of the test's own to the database behind `settings`, added under `name` (the
// caller removes it); for checking what the service wrote and for a second desktop. It goes to
// the server itself, not through the pooler: its statements are no part of what is tested there.
QSqlDatabase OpenTestConnection(const DatabaseSettings &settings, const QString &name);

#define QV_INSTANTIATE_ON_BOTH_DRIVERS(suite)                                                      \
    INSTANTIATE_TEST_SUITE_P(, suite, ::testing::Values(TestDriver::Sqlite, TestDriver::Postgres), \
                             testDriverName)
