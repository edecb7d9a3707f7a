#pragma once

// A demo database in a temporary folder or on the tests' private PostgreSQL server, the shipped
// catalogue, and a way to ask the database directly, apart from the service under test.

#include <gtest/gtest.h>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <filesystem>
#include <memory>
#include <vector>

#include "host/service/DemoData.h"
#include "host/service/SqlBusinessService.h"
#include "platform/data/Exceptions.h"
#include "tests/support/TestPgServer.h"

class ServiceFixture : public ::testing::Test {
public:
    static ServiceCatalogue shippedCatalogue();  // the one copied beside the executables

protected:
    static constexpr std::int32_t kDate = 46013;  // 2025-12-22

    void SetUp() override;
    void TearDown() override;

    QString path(const char *name) const;
    std::unique_ptr<SqlBusinessService> service(const QString &database, int lockTimeoutMs = 2000);
    std::unique_ptr<SqlBusinessService> service(const DatabaseSettings &database,
                                                ServiceCatalogue catalogue = shippedCatalogue());

    // Runs a business method through the service; the reply must read as a recordset.
    RecordsetPtr run(SqlBusinessService &s, const std::string &method, const std::string &param);

    // One value from the database itself (a SQLite file or any database's settings).
    QVariant scalar(const QString &database, const QString &sql, const QVariantList &binds = {});
    QVariant scalar(const DatabaseSettings &database, const QString &sql,
                    const QVariantList &binds = {});

    std::filesystem::path m_dir;
};

// The cases that run on both drivers: each gets databases of its own, a file in the test's
// folder or a new database on the server, dropped afterwards.
class DriverFixture : public ServiceFixture, public ::testing::WithParamInterface<TestDriver> {
protected:
    void TearDown() override;

    bool postgres() const { return GetParam() == TestDriver::Postgres; }
    // A new, empty database: on SQLite a file name not yet taken, on PostgreSQL a database
    // without tables.
    DatabaseSettings database(const char *name);
    // One that does not exist.
    DatabaseSettings missingDatabase(const char *name) const;
    // A new database holding demo data for kDate.
    DatabaseSettings demoDatabase(const char *name, int accountSets, std::uint64_t seed);

private:
    std::vector<QString> m_created;  // PostgreSQL databases to drop
};

// A case on the tests' private PostgreSQL server alone, with a database of its own that it
// names in m_name (TestPgServer::createDatabase) and that is dropped afterwards.
class PostgresDatabaseFixture : public ServiceFixture {
protected:
    void TearDown() override;
    // m_name made from `stem`, holding demo data of that many account sets for kDate.
    DatabaseSettings createDemo(const QString &stem, int accountSets);

    QString m_name;
};
