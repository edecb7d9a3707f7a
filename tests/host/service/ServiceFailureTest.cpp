#include <gtest/gtest.h>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "ServiceFixture.h"
#include "host/service/ServiceSchema.h"

namespace {

std::string failureOf(SqlBusinessService &s, const std::string &method, const std::string &param) {
    std::string reply, error;
    const int result = s.call(method, param, reply, error);
    EXPECT_LT(result, 0) << method << " succeeded";
    EXPECT_FALSE(error.empty());
    return error;
}

const char *const kOverview = "<Param Ywrq=\"46013\" />";

using ServiceFailure = ServiceFixture;

TEST_F(ServiceFailure, AMissingFileIsReportedAndNotCreated) {
    const QString missing = path("missing.db");
    auto s = service(missing);
    EXPECT_NE(failureOf(*s, "ProcessOverview", kOverview).find("数据库文件不存在"),
              std::string::npos);
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(ServiceFailure, AFileThatIsNoDatabase) {
    const QString garbage = path("garbage.db");
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = 0; i < 200; ++i)
        f.write("this is not a database file\n");
    f.close();
    auto s = service(garbage);
    EXPECT_NE(failureOf(*s, "ProcessOverview", kOverview).find("无法打开数据库"),
              std::string::npos);
    // Still refused on the next call, and the file is untouched.
    failureOf(*s, "ProcessOverview", kOverview);
    EXPECT_EQ(QFile(garbage).size(), 200 * 28);
}

TEST_F(ServiceFailure, AMissingTableNamesTheTable) {
    const QString db = path("partial.db");
    createServiceDatabase(db);
    scalar(db, "DROP TABLE account_exceptions");
    auto s = service(db);
    EXPECT_NE(failureOf(*s, "ProcessException", kOverview).find("account_exceptions"),
              std::string::npos);
    EXPECT_THROW(createServiceDatabase(db), Exception) << "an existing file is not overwritten";
}

TEST_F(ServiceFailure, ALockedDatabaseFailsAfterTheBusyTimeoutAndWritesNothing) {
    const QString db = path("locked.db");
    DemoDataOptions options;
    options.businessDate = kDate;
    createDemoDatabase(db, options);
    auto s = service(db, 100);
    ASSERT_TRUE(run(*s, "ProcessOverview", kOverview));  // connected before the lock

    const std::string liquidate = "<Param Ywrq=\"46013\" Ztbh=\"1\" ErrCode=\"-1\" ErrText=\"x\"/>";
    const QVariant before =
        scalar(db, "SELECT COUNT(*) FROM account_exceptions WHERE l_resolved = 1");
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "lock-holder");
        holder.setDatabaseName(db);
        ASSERT_TRUE(holder.open());
        QSqlQuery lock(holder);
        ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE")) << lock.lastError().text().toStdString();
        EXPECT_NE(failureOf(*s, "ProcessOverview", kOverview).find("数据库被占用"),
                  std::string::npos);
        EXPECT_NE(failureOf(*s, "Liquidate_Exception", liquidate).find("数据库被占用"),
                  std::string::npos);
        auto fresh = service(db, 100);  // opening while locked fails too
        failureOf(*fresh, "ProcessOverview", kOverview);
        lock.exec("ROLLBACK");
    }
    QSqlDatabase::removeDatabase("lock-holder");
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM account_exceptions WHERE l_resolved = 1"), before);
    EXPECT_TRUE(run(*s, "ProcessOverview", kOverview)) << "works again once released";
}

TEST_F(ServiceFailure, AReadMethodCannotWrite) {
    const QString db = path("readonly.db");
    DemoDataOptions options;
    options.businessDate = kDate;
    createDemoDatabase(db, options);
    const ServiceCatalogue catalogue = ServiceCatalogue::parse(R"(<catalogue>
      <method name="Sneaky" access="read">
        <sql>UPDATE sys_params SET vc_value = '99'</sql>
      </method>
      <method name="SneakyWith" access="read">
        <sql>WITH x AS (SELECT 1) DELETE FROM dictionaries</sql>
      </method>
      <method name="Honest" access="write">
        <sql>UPDATE sys_params SET vc_value = '6' WHERE vc_param = 'XTCS_ZZJDSXSJ'</sql>
      </method>
    </catalogue>)");
    DatabaseSettings settings;
    settings.database = db;
    SqlBusinessService s(catalogue, settings);
    failureOf(s, "Sneaky", "<Param/>");
    failureOf(s, "SneakyWith", "<Param/>");
    EXPECT_EQ(scalar(db, "SELECT vc_value FROM sys_params").toString(), QStringLiteral("5"));
    EXPECT_GT(scalar(db, "SELECT COUNT(*) FROM dictionaries").toInt(), 0);
    // A write method writes, and the connection is read-only again afterwards.
    std::string reply, error;
    ASSERT_GE(s.call("Honest", "<Param/>", reply, error), 0) << error;
    EXPECT_EQ(scalar(db, "SELECT vc_value FROM sys_params").toString(), QStringLiteral("6"));
    failureOf(s, "Sneaky", "<Param/>");
    EXPECT_EQ(scalar(db, "SELECT vc_value FROM sys_params").toString(), QStringLiteral("6"));
}

TEST_F(ServiceFailure, AValueThatDoesNotFitItsDeclaredColumn) {
    const QString db = path("types.db");
    createServiceDatabase(db);
    const ServiceCatalogue catalogue = ServiceCatalogue::parse(R"(<catalogue>
      <method name="Bad" access="read">
        <column name="n" type="int"/>
        <sql>SELECT 'not a number' AS "n"</sql>
      </method>
    </catalogue>)");
    DatabaseSettings settings;
    settings.database = db;
    SqlBusinessService s(catalogue, settings);
    EXPECT_NE(failureOf(s, "Bad", "<Param/>").find("不符合类型"), std::string::npos);
}

}  // namespace
