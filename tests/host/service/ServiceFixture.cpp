#include "ServiceFixture.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include "hostapi/core/RowsetXml.h"

void ServiceFixture::SetUp() {
    m_dir = std::filesystem::temp_directory_path() /
            ("qvservice-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
}

void ServiceFixture::TearDown() {
    std::filesystem::remove_all(m_dir);
}

QString ServiceFixture::path(const char *name) const {
    return QString::fromStdString((m_dir / name).string());
}

ServiceCatalogue ServiceFixture::shippedCatalogue() {
    return ServiceCatalogue::loadFile(
        (QCoreApplication::applicationDirPath() + "/catalogue.xml").toStdString());
}

std::unique_ptr<SqlBusinessService> ServiceFixture::service(const QString &database,
                                                            int busyTimeoutMs) {
    DatabaseSettings settings;
    settings.database = database;
    settings.busyTimeoutMs = busyTimeoutMs;
    return std::make_unique<SqlBusinessService>(shippedCatalogue(), settings);
}

RecordsetPtr ServiceFixture::run(SqlBusinessService &s, const std::string &method,
                                 const std::string &param) {
    std::string reply, error, reason;
    const int result = s.call(method, param, reply, error);
    EXPECT_GE(result, 0) << method << ": " << error;
    if (result < 0)
        return nullptr;
    RecordsetPtr rs = readRowsetXml(reply, &reason);
    EXPECT_TRUE(rs) << method << ": " << reason;
    return rs;
}

QVariant ServiceFixture::scalar(const QString &database, const QString &sql,
                                const QVariantList &binds) {
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture-check");
        db.setDatabaseName(database);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant &b : binds)
            q.addBindValue(b);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        if (q.next())
            value = q.value(0);
    }
    QSqlDatabase::removeDatabase("fixture-check");
    return value;
}
