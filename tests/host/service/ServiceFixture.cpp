/*
 * Sets up and clears away what a service test works on: a folder named after the test, services
 * over a chosen database and catalogue, and PostgreSQL databases where a fixture asks for them.
 * SetUp has to run before path gives a usable location. The derived fixtures note the databases
 * they create, drop them in their own TearDown and then call the base one, which removes the
 * folder. Checks through scalar use a separate, short-lived connection, so they see the stored
 * data and not the service's state.
 */
#include "ServiceFixture.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include "hostapi/core/RowsetXml.h"

void ServiceFixture::SetUp() {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // Names of parameterised tests contain slashes, which would make nested folders: a/b becomes
    // a_b.
    for (char &c : name) {
        if (c == '/')
            c = '_';
    }
    // The process id keeps test programs running at the same time apart.
    m_dir = std::filesystem::temp_directory_path() /
            ("qvservice-" + std::to_string(getpid()) + "-" + name);
    // Process ids are reused, so a run that ended early may have left a folder of this name.
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
}

void ServiceFixture::TearDown() {
    std::filesystem::remove_all(m_dir);
}

QString ServiceFixture::path(const char *name) const {
    return QString::fromStdString((m_dir / name).string());
}

// Reads the file again on each call and needs a QCoreApplication to exist, since the folder of the
// executable is taken from it.
ServiceCatalogue ServiceFixture::shippedCatalogue() {
    return ServiceCatalogue::loadFile(
        (QCoreApplication::applicationDirPath() + "/catalogue.xml").toStdString());
}

std::unique_ptr<SqlBusinessService> ServiceFixture::service(const QString &database,
                                                            int lockTimeoutMs) {
    DatabaseSettings settings;
    settings.database = database;
    settings.lockTimeoutMs = lockTimeoutMs;
    return std::make_unique<SqlBusinessService>(shippedCatalogue(), settings);
}

std::unique_ptr<SqlBusinessService> ServiceFixture::service(const DatabaseSettings &database,
                                                            ServiceCatalogue catalogue) {
    return std::make_unique<SqlBusinessService>(std::move(catalogue), database);
}

RecordsetPtr ServiceFixture::run(SqlBusinessService &s, const std::string &method,
                                 const std::string &param) {
    std::string reply, error, reason;
    const int result = s.call(method, param, reply, error);
    EXPECT_GE(result, 0) << method << ": " << error;
    // The failure is already recorded, so the caller gets a null recordset and has to check it
    // before use.
    if (result < 0)
        return nullptr;
    RecordsetPtr rs = readRowsetXml(reply, &reason);
    EXPECT_TRUE(rs) << method << ": " << reason;
    return rs;
}

QVariant ServiceFixture::scalar(const QString &database, const QString &sql,
                                const QVariantList &binds) {
    DatabaseSettings settings;
    settings.database = database;
    return scalar(settings, sql, binds);
}

// The connection name is fixed, so it must be removed before the next call. The inner block
// destroys the query and the handle first, and value is declared outside it to survive.
QVariant ServiceFixture::scalar(const DatabaseSettings &database, const QString &sql,
                                const QVariantList &binds) {
    QVariant value;
    {
        QSqlDatabase db = OpenTestConnection(database, "fixture-check");
        EXPECT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        // PostgreSQL prepares no DDL: a statement without values runs as it is.
        if (binds.isEmpty()) {
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        } else {
            EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
            for (const QVariant &b : binds)
                q.addBindValue(b);
            EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        // A statement that returns no rows, such as DROP or REVOKE, leaves the result an invalid
        // QVariant, as does a query that finds nothing.
        if (q.isSelect() && q.next())
            value = q.value(0);
    }
    QSqlDatabase::removeDatabase("fixture-check");
    return value;
}

void DriverFixture::TearDown() {
    if (!m_created.empty()) {
        for (const QString &name : m_created)
            TestPgServer::dropDatabase(name);
    }
    ServiceFixture::TearDown();
}

// The name counts only for SQLite. On PostgreSQL the server helper supplies one, which is noted at
// once so that TearDown drops the database even if filling it fails.
DatabaseSettings DriverFixture::database(const char *name) {
    if (!postgres()) {
        DatabaseSettings settings;
        settings.database = path(name);
        return settings;
    }
    const QString db = TestPgServer::createDatabase(QStringLiteral("qvt"));
    m_created.push_back(db);
    return TestPgServer::get().settings(db);
}

DatabaseSettings DriverFixture::demoDatabase(const char *name, int accountSets,
                                             std::uint64_t seed) {
    const DatabaseSettings settings = database(name);
    DemoDataOptions options;
    options.accountSets = accountSets;
    options.seed = seed;
    options.businessDate = kDate;
    createDemoDatabase(settings, options);
    return settings;
}

// Nothing is created, so nothing is noted for dropping.
DatabaseSettings DriverFixture::missingDatabase(const char *name) const {
    if (postgres())
        return TestPgServer::get().settings(QStringLiteral("qvt_missing_%1").arg(getpid()));
    DatabaseSettings settings;
    settings.database = path(name);
    return settings;
}

// Call it once per test: m_name holds a single name, and only that database is dropped.
DatabaseSettings PostgresDatabaseFixture::createDemo(const QString &stem, int accountSets) {
    m_name = TestPgServer::createDatabase(stem);
    const DatabaseSettings settings = TestPgServer::get().settings(m_name);
    DemoDataOptions options;
    options.accountSets = accountSets;
    options.businessDate = kDate;
    createDemoDatabase(settings, options);
    return settings;
}

void PostgresDatabaseFixture::TearDown() {
    if (!m_name.isEmpty())
        TestPgServer::dropDatabase(m_name);
    ServiceFixture::TearDown();
}
