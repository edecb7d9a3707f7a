#pragma once

// A demo database in a temporary folder, the shipped catalogue, and a way to ask the database
// directly, apart from the service under test.

#include <gtest/gtest.h>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <filesystem>
#include <memory>

#include "host/service/DemoData.h"
#include "host/service/SqlBusinessService.h"
#include "platform/data/Exceptions.h"

class ServiceFixture : public ::testing::Test {
public:
    static ServiceCatalogue shippedCatalogue();  // the one copied beside the executables

protected:
    static constexpr std::int32_t kDate = 46013;  // 2025-12-22

    void SetUp() override;
    void TearDown() override;

    QString path(const char *name) const;
    std::unique_ptr<SqlBusinessService> service(const QString &database, int busyTimeoutMs = 2000);

    // Runs a business method through the service; the reply must read as a recordset.
    RecordsetPtr run(SqlBusinessService &s, const std::string &method, const std::string &param);

    // One value from the database itself.
    QVariant scalar(const QString &database, const QString &sql, const QVariantList &binds = {});

    std::filesystem::path m_dir;
};
