/*
 * Drives the business service into failing calls and checks both the message and what is left on
 * disk or in the database. Each failing call goes through failureOf, calls that must work go
 * through the fixture's run, and scalar looks at the data over a connection of its own, so a write
 * that the service denied in words but still made would show. Cases on ServiceFailure use SQLite
 * files and lean on SQLite's locks, journal and statements; those on DriverFailure run once for
 * each driver and so check only wording that both share.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "ServiceFixture.h"
#include "host/service/ServiceSchema.h"

namespace {

// Both expectations are non-fatal, so a call that wrongly succeeds is recorded and the test goes
// on with whatever error text there is. Callers search the returned text for a part of the
// message, or drop it when only the refusal matters.
std::string failureOf(SqlBusinessService &s, const std::string &method, const std::string &param) {
    std::string reply, error;
    const int result = s.call(method, param, reply, error);
    EXPECT_LT(result, 0) << method << " succeeded";
    EXPECT_FALSE(error.empty());
    return error;
}

// The date is the fixture's kDate written out as text, so the two have to change together: the
// demo data is made for that day. ProcessException takes the same parameter.
const char *const kOverview = "<Param Ywrq=\"46013\" />";

using ServiceFailure = ServiceFixture;

TEST_F(ServiceFailure, AMissingFileIsReportedAndNotCreated) {
    const QString missing = path("missing.db");
    auto s = service(missing);
    EXPECT_NE(failureOf(*s, "ProcessOverview", kOverview).find("数据库文件不存在"),
              std::string::npos);
    // SQLite normally creates a missing file when it opens one for writing, so the message alone
    // would not show that nothing was left behind.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(ServiceFailure, AFileThatIsNoDatabase) {
    const QString garbage = path("garbage.db");
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An empty file would pass as a new SQLite database, so the file needs content: 200 lines of
    // 28 bytes make 5600 bytes, well beyond the 100-byte header that SQLite checks.
    for (int i = 0; i < 200; ++i)
        f.write("this is not a database file\n");
    // Closing flushes what QFile still buffers, so the service meets the whole file.
    f.close();
    auto s = service(garbage);
    const std::string error = failureOf(*s, "ProcessOverview", kOverview);
    EXPECT_NE(error.find("无法打开数据库"), std::string::npos) << error;
    EXPECT_NE(error.find("数据库文件无效：file is not a database"), std::string::npos) << error;
    // Still refused on the next call, and the file is untouched.
    failureOf(*s, "ProcessOverview", kOverview);
    // Each line is 27 characters and a newline. Any initialising of the file as a database would
    // change the 5600 bytes.
    EXPECT_EQ(QFile(garbage).size(), 200 * 28);
}

TEST_F(ServiceFailure, ALockedDatabaseFailsAfterTheBusyTimeoutAndWritesNothing) {
    const QString db = path("locked.db");
    DemoDataOptions options;
    options.businessDate = kDate;
    createDemoDatabase(db, options);
    auto s = service(db, 100);
    ASSERT_TRUE(run(*s, "ProcessOverview", kOverview));  // connected before the lock

    const std::string liquidate = "<Param Ywrq=\"46013\" Ztbh=\"1\" ErrCode=\"-1\" ErrText=\"x\"/>";
    // Read before the lock is taken, because this connection would be shut out by it as well.
    const QVariant before =
        scalar(db, "SELECT COUNT(*) FROM account_exceptions WHERE l_resolved = 1");
    {
        // The block ends the lifetime of the query and the connection handle before removeDatabase
        // is called; Qt warns about a connection still in use if a handle outlives that call.
        QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "lock-holder");
        holder.setDatabaseName(db);
        ASSERT_TRUE(holder.open());
        QSqlQuery lock(holder);
        // With a rollback journal an exclusive transaction keeps out readers as well as writers,
        // which is why the plain overview has to fail here along with the write method.
        ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE")) << lock.lastError().text().toStdString();
        for (const auto &[method, param] : {std::pair{"ProcessOverview", kOverview},
                                            std::pair{"Liquidate_Exception", liquidate.c_str()}}) {
            const std::string error = failureOf(*s, method, param);
            // The whole text is compared, so the 100 ms given to the service must appear
            // converted, as 0.1 seconds.
            EXPECT_EQ(error, "数据库忙：数据被其他连接锁定，等待超过 0.1 秒，请稍后重试");
        }
        auto fresh = service(db, 100);  // opening while locked fails too
        failureOf(*fresh, "ProcessOverview", kOverview);
        lock.exec("ROLLBACK");
    }
    QSqlDatabase::removeDatabase("lock-holder");
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM account_exceptions WHERE l_resolved = 1"), before);
    EXPECT_TRUE(run(*s, "ProcessOverview", kOverview)) << "works again once released";
}

// A statement may neither lift the guard of the read connection for the next one nor reach
// other files: ATTACH and VACUUM INTO would create them, an extension would run any code.
TEST_F(ServiceFailure, NoMethodLiftsTheReadOnlyGuardOrReachesOtherFiles) {
    const QString db = path("guarded.db");
    DemoDataOptions options;
    options.businessDate = kDate;
    createDemoDatabase(db, options);
    const QString other = path("other.db");
    const QString copy = path("copy.db");
    // The file-reaching statements come in pairs, one with read and one with write access, since a
    // guard on the read side alone would let the same statement through in a write method.
    const std::string xml = R"(<catalogue>
      <method name="Lift" access="read"><sql>PRAGMA query_only = 0</sql></method>
      <method name="Sneaky" access="read"><sql>UPDATE sys_params SET vc_value = '99'</sql></method>
      <method name="Attach" access="read"><sql>ATTACH DATABASE ')" +
                            other.toStdString() + R"(' AS other</sql></method>
      <method name="AttachW" access="write"><sql>ATTACH DATABASE ')" +
                            other.toStdString() + R"(' AS other</sql></method>
      <method name="VacuumInto" access="read"><sql>VACUUM INTO ')" +
                            copy.toStdString() + R"('</sql></method>
      <method name="VacuumIntoW" access="write"><sql>VACUUM INTO ')" +
                            copy.toStdString() + R"('</sql></method>
      <method name="Extension" access="read"><sql>SELECT load_extension('libm.so.6')</sql></method>
      <method name="ExtensionW" access="write"><sql>SELECT load_extension('libm.so.6')</sql></method>
    </catalogue>)";
    DatabaseSettings settings;
    settings.database = db;
    SqlBusinessService s(ServiceCatalogue::parse(xml), settings);
    std::string reply, error;
    s.call("Lift", "<Param/>", reply, error);  // may pass: the driver keeps the file read-only
    // Runs after Lift on the same service, so it fails only if the refusal outlasts an attempt to
    // switch query_only off.
    EXPECT_NE(failureOf(s, "Sneaky", "<Param/>").find("数据库不允许写入"), std::string::npos);
    // Sneaky has no WHERE clause and would change every row, so looking at the first row is enough
    // to notice it.
    EXPECT_EQ(scalar(db, "SELECT vc_value FROM sys_params").toString(), QStringLiteral("5"));
    for (const char *method :
         {"Attach", "AttachW", "VacuumInto", "VacuumIntoW", "Extension", "ExtensionW"})
        failureOf(s, method, "<Param/>");
    // The loop above accepts any error; this repeat pins down that the statement was refused as
    // not permitted rather than failing for some other reason.
    EXPECT_NE(failureOf(s, "Attach", "<Param/>").find("不允许的数据库操作"), std::string::npos);
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_FALSE(QFile::exists(copy));
}

// A writer that died mid-transaction leaves a hot journal, which a read-only connection cannot
// roll back: the service's writable connection opens first and restores the last committed state.
TEST_F(ServiceFailure, AHotJournalIsRolledBackBeforeReadMethodsRead) {
    const QString db = path("torn.db");
    DemoDataOptions options;
    // The update writes 'torn' and 600 hex digits into each row, 604 characters, or about 1.2
    // million over 2000 rows. That cannot fit a cache of two pages, so changed pages must reach
    // the file early.
    options.accountSets = 2000;
    options.businessDate = kDate;
    createDemoDatabase(db, options);
    const QByteArray file = QFile::encodeName(db);
    // The writer needs a process of its own: its file locks vanish when it exits, while its
    // unfinished journal stays behind.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A tiny cache spills the changed pages into the file before the commit that never comes.
        sqlite3 *writer = nullptr;
        if (sqlite3_open_v2(file.constData(), &writer, SQLITE_OPEN_READWRITE, nullptr) !=
                SQLITE_OK ||
            sqlite3_exec(writer,
                         "PRAGMA cache_size = 2; BEGIN; "
                         "UPDATE account_sets SET vc_action = 'edit', vc_actor = 'fzr01', "
                         "vc_name = 'torn' || hex(randomblob(300))",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            _exit(1);
        // Leaves without sqlite3_close, which would roll the transaction back and remove the
        // journal, and without running the exit handlers inherited from the test program.
        _exit(0);
    }
    int status = 0;
    // The writer must be gone before the service opens the file. While it lives its lock is held,
    // and SQLite does not treat the journal as hot.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The journal header fills one sector, commonly 512 bytes, so a larger file also holds saved
    // pages to restore.
    ASSERT_GT(QFileInfo(db + "-journal").size(), 512) << "no hot journal was left";

    auto s = service(db);
    const RecordsetPtr rs = run(*s, "ProcessOverview", kOverview);
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 2000);
    // The row count is 2000 with or without the rollback, because the update adds and removes no
    // rows. Only the names tell whether torn data was read.
    rs->setFilter("vc_name LIKE 'torn*'");
    EXPECT_EQ(rs->RecordCount(), 0);
}

TEST_F(ServiceFailure, AnOversizedOrEndlessCatalogueIsRefusedUnread) {
    const QString big = path("big.xml");
    {
        QFile f(big);
        // The 64-bit operand matters: 5 << 30 is 5368709120, which overflows a 32-bit int.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Sparse: the size is there, the blocks are not.
        ASSERT_TRUE(f.resize(qint64{5} << 30));
    }
    struct Case {
        std::string file;
        const char *part;
    } cases[] = {
        {big.toStdString(), "超过 4 MiB"},
        {"/dev/zero", "不是普通文件"},
        {path("none.xml").toStdString(), "无法读取"},
    };
    for (const Case &c : cases) {
        // The device is the case that a size limit alone would miss, since it reports no useful
        // size and never ends. If loadFile returns, the failure is recorded and the loop carries
        // on with the next file.
        try {
            ServiceCatalogue::loadFile(c.file);
            ADD_FAILURE() << c.file << " was read";
        } catch (const Exception &e) {
            EXPECT_NE(std::string(e.what()).find(c.part), std::string::npos) << e.what();
        }
    }
}

// What fails alike on both drivers.
using DriverFailure = DriverFixture;
QV_INSTANTIATE_ON_BOTH_DRIVERS(DriverFailure);

TEST_P(DriverFailure, AMissingTableNamesTheTable) {
    const DatabaseSettings db = database("partial.db");
    createServiceDatabase(db);
    scalar(db, "DROP TABLE account_exceptions");
    auto s = service(db);
    // Only the table name is looked for, because the rest of the message comes from the driver and
    // differs between the two.
    EXPECT_NE(failureOf(*s, "ProcessException", kOverview).find("account_exceptions"),
              std::string::npos);
    EXPECT_THROW(createServiceDatabase(db), Exception) << "an existing database is not overwritten";
}

TEST_P(DriverFailure, AReadMethodCannotWrite) {
    const DatabaseSettings db = database("readonly.db");
    DemoDataOptions options;
    options.businessDate = kDate;
    createDemoDatabase(db, options);
    // SneakyWith starts like a query, so telling reads from writes by the first word of the
    // statement would let its DELETE through.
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
    SqlBusinessService s(catalogue, db);
    for (const char *method : {"Sneaky", "SneakyWith"})
        EXPECT_NE(failureOf(s, method, "<Param/>").find("数据库不允许写入"), std::string::npos);
    EXPECT_EQ(scalar(db, "SELECT vc_value FROM sys_params").toString(), QStringLiteral("5"));
    EXPECT_GT(scalar(db, "SELECT COUNT(*) FROM dictionaries").toInt(), 0);
    // A write method writes, and the connection is read-only again afterwards.
    std::string reply, error;
    ASSERT_GE(s.call("Honest", "<Param/>", reply, error), 0) << error;
    EXPECT_EQ(scalar(db, "SELECT vc_value FROM sys_params").toString(), QStringLiteral("6"));
    // Repeated after a successful write on the same service, to catch a connection left writable.
    // The value is now 6, so neither the old 5 nor Sneaky's 99 can be mistaken for it.
    failureOf(s, "Sneaky", "<Param/>");
    EXPECT_EQ(scalar(db, "SELECT vc_value FROM sys_params").toString(), QStringLiteral("6"));
}

// The statement itself is valid and touches no table, so the schema without demo data is enough
// and the failure can only come from fitting the text to the declared int.
TEST_P(DriverFailure, AValueThatDoesNotFitItsDeclaredColumn) {
    const DatabaseSettings db = database("types.db");
    createServiceDatabase(db);
    const ServiceCatalogue catalogue = ServiceCatalogue::parse(R"(<catalogue>
      <method name="Bad" access="read">
        <column name="n" type="int"/>
        <sql>SELECT 'not a number' AS "n"</sql>
      </method>
    </catalogue>)");
    SqlBusinessService s(catalogue, db);
    EXPECT_NE(failureOf(s, "Bad", "<Param/>").find("不符合类型"), std::string::npos);
}

}  // namespace
