// Read methods run on the client libraries themselves; their replies must be, byte for byte,
// what the Qt Sql path writes from the same rows, and their refusals the same texts.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QSqlError>
#include <QSqlQuery>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "ServiceFixture.h"
#include "host/service/RequestBinding.h"
#include "host/service/ServiceSchema.h"
#include "host/service/SqlReply.h"
#include "host/service/SqliteStatements.h"

namespace {

class NativeReply : public DriverFixture {
protected:
    // The reply (or the error) of the Qt Sql path: the statement prepared, bound and read as the
    // service read it before, on a connection of the test's own.
    std::string qtSqlReply(const DatabaseSettings &db, const CatalogueMethod &m,
                           const std::string &param) {
        BusinessRequest request;
        std::string reason;
        if (!readBusinessRequest(param, request, &reason))
            return "request: " + reason;
        std::string out;
        {
            QSqlDatabase conn = OpenTestConnection(db, "qt-sql-path");
            const CatalogueStatement &st = m.statementFor(db.driver.toStdString());
            QSqlQuery query(conn);
            query.setForwardOnly(true);
            std::string error;
            if (!query.prepare(QString::fromStdString(st.sql)))
                out = "prepare: " + query.lastError().text().toStdString();
            else if (!bindRequest(query, m, st, request, error))
                out = error;
            else if (!query.exec())
                out = "exec: " + query.lastError().text().toStdString();
            else {
                try {
                    out = sqlResultToRowset(query, m, {1'000'000, std::int64_t{1} << 30});
                } catch (const Exception &e) {
                    out = std::string("error: ") + e.what();
                }
            }
        }
        QSqlDatabase::removeDatabase("qt-sql-path");
        return out;
    }

    // Both paths for each call; a value of the clock may differ between them, so a call whose
    // replies differ is made again a few times.
    void expectSameReplies(const DatabaseSettings &db, const ServiceCatalogue &catalogue,
                           const std::vector<std::pair<std::string, std::string>> &calls) {
        SqlBusinessService s(catalogue, db);
        for (const auto &[method, param] : calls) {
            const CatalogueMethod *m = catalogue.find(method);
            ASSERT_TRUE(m) << method;
            std::string native, qt;
            for (int attempt = 0; attempt < 3; ++attempt) {
                std::string error;
                native.clear();
                if (s.call(method, param, native, error) < 0)
                    native = "error: " + error;
                qt = qtSqlReply(db, *m, param);
                if (native == qt)
                    break;
            }
            for (const char *failed : {"prepare: ", "exec: "}) {
                // The service describes the driver's error after its own lead.
                if (qt.rfind(failed, 0) == 0)
                    qt = "error: " + QString::fromStdString(qt.substr(std::strlen(failed)))
                                         .trimmed()
                                         .toStdString();
            }
            if (qt.rfind("error: ", 0) == 0) {
                // The service names the method before the reason the reply was refused for.
                // Qt Sql prepares on PostgreSQL with PREPARE ... AS, which moves the position
                // the server's message shows below its first line.
                const std::string reason =
                    qt.substr(7, postgres() ? qt.find('\n') - 7 : std::string::npos);
                EXPECT_NE(native.find(reason), std::string::npos)
                    << method << param << "\nnative: " << native << "\nqt sql: " << qt;
                continue;
            }
            EXPECT_EQ(native, qt) << method << " " << param;
            EXPECT_TRUE(method == "Empty" || qt.find("<z:row") != std::string::npos)
                << method << " " << param << " read no rows";
        }
    }
};

QV_INSTANTIATE_ON_BOTH_DRIVERS(NativeReply);

TEST_P(NativeReply, EveryReadMethodOfTheCatalogueRepliesAsTheQtSqlPath) {
    const DatabaseSettings db = demoDatabase("identity.db", 400, 21);
    scalar(db,
           "INSERT INTO account_set_audit (l_ztbh, vc_user, d_time, vc_action, "
           "l_state_before, l_state_after, l_version) "
           "VALUES (4, 'fzr01', '2025-12-22 09:30:00', 'edit', 1, 3, 2)");
    const std::string date = std::to_string(kDate);
    expectSameReplies(
        db, shippedCatalogue(),
        {{"Get_Account_SysParam", R"(<Param FundID="0" Param="XTCS_ZZJDSXSJ" Default="9"/>)"},
         {"ProcessOverview", "<Param Ywrq=\"" + date + "\"/>"},
         {"ProcessException", "<Param Ywrq=\"" + date + "\"/>"},
         {"ZZJDZL_Chart_List", "<Param Ywrq=\"" + date + "\"/>"},
         {"Get_Database_Date", "<Param/>"},
         {"Get_Dictionary", R"(<Param DictName="用户列表"/>)"},
         {"Account_Set_List", "<Param/>"},
         {"Person_List", "<Param/>"},
         {"Get_Session_User", "<Param/>"},
         {"Account_Set_Record", R"(<Param Ztbh="4"/>)"},
         {"Account_Set_History", R"(<Param Ztbh="4"/>)"},
         {"Stage_Account_List", "<Param Ywrq=\"" + date + "\" Stage=\"-1\"/>"},
         {"Stage_Account_List", "<Param Ywrq=\"" + date + "\" Stage=\"1\"/>"},
         {"Person_Account_List", "<Param Ywrq=\"" + date + "\" Fzr=\"fzr02\" Finished=\"0\"/>"},
         {"Person_Account_List", "<Param Ywrq=\"" + date + "\" Fzr=\"fzr02\" Finished=\"1\"/>"}});
    std::set<std::string> covered;
    for (const std::string &name : shippedCatalogue().methodNames()) {
        if (!shippedCatalogue().find(name)->write)
            covered.insert(name);
    }
    EXPECT_EQ(covered.size(), 13u) << "a new read method needs a call above";
}

// Every storage of a value against every declared type and undeclared columns typed from the
// result: where a value does not fit, both refuse it with the same text.
TEST_P(NativeReply, ValuesOfEveryKindAgainstEveryColumnType) {
    const DatabaseSettings db = database("kinds.db");
    createServiceDatabase(db);
    const bool pg = postgres();
    scalar(db, pg ? "CREATE TABLE kinds (i INTEGER, b BIGINT, r REAL, d DOUBLE PRECISION, "
                    "n NUMERIC(12,2), f BOOLEAN, t VARCHAR(20), x TEXT)"
                  : "CREATE TABLE kinds (i INTEGER, b BIGINT, r REAL, d DOUBLE, n NUMERIC(12,2), "
                    "f BOOLEAN, t VARCHAR(20), x BLOB)");
    const char *rows[] = {
        "(1, 5000000000, 1.5, 0.1, 12.25, TRUE, '<a & \"b\">', NULL)",
        "(-7, -1, 3, 1e300, 7, FALSE, '全角 ''引号''', NULL)",
        "(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
    };
    for (const char *row : rows)
        scalar(db, QStringLiteral("INSERT INTO kinds VALUES %1").arg(QLatin1String(row)));
    if (!pg) {
        // Storage classes other than the declared affinity, and texts Qt Sql passes through
        // UTF-16: a bad UTF-8 byte, a control character, a NUL.
        scalar(db, "INSERT INTO kinds VALUES ('12', 'x', 'y', 2, '3.5', 2, 42, x'00ff41')");
        scalar(db,
               "INSERT INTO kinds (t) VALUES (CAST(x'41ff42' AS TEXT)), "
               "(CAST(x'410142' AS TEXT)), (CAST(x'410042' AS TEXT))");
    }
    std::vector<const char *> columns = {"i", "b", "r", "d", "n", "f", "t"};
    if (!pg) {
        // SQLite keeps dates and timestamps as texts: those the parse takes are written on the
        // native path, the rest (out of range, not dates, not ASCII) on Qt Sql's.
        scalar(db, "ALTER TABLE kinds ADD COLUMN ts TEXT");
        scalar(db, "UPDATE kinds SET ts = '2026-12-26 10:55:07' WHERE i = 1");
        scalar(db, "UPDATE kinds SET ts = '2026-02-28' WHERE i = -7");
        scalar(db,
               "INSERT INTO kinds (i, ts) VALUES (2, '2024-02-29T23:59:59.5'), "
               "(3, ' 2026-12-26 '), (4, '1899-12-30 00:00:00'), (5, '2026-02-30'), "
               "(6, '0044-03-15'), (8, '日期'), (9, '2026-12-26 10:55'), "
               "(10, '9999-12-31 23:59:59.9996'), (11, '2026-12-26 00:00:00.000'), "
               "(12, '0001-01-01'), (13, '２０２６-12-26'), (14, '2026-12-26 24:00:00')");
        columns.push_back("ts");
    }
    if (pg) {
        // Dates and timestamps: those of whole seconds on the native path, the rest (fractions,
        // BC, infinity) on Qt Sql's.
        scalar(db, "ALTER TABLE kinds ADD COLUMN ts TIMESTAMP, ADD COLUMN dt DATE");
        scalar(db, "UPDATE kinds SET ts = '2026-12-26 10:55:07', dt = '2026-02-28' WHERE i = 1");
        scalar(db, "UPDATE kinds SET ts = '0044-03-15 00:00:00', dt = '9999-12-31' WHERE i = -7");
        scalar(db,
               "INSERT INTO kinds (i, ts, dt) VALUES (2, '2024-02-29 23:59:59.5', '0044-03-15 "
               "BC'), (3, 'infinity', '-infinity'), (4, '1899-12-30 00:00:00', '1899-12-29')");
        columns.insert(columns.end(), {"ts", "dt"});
    }
    std::string xml = "<catalogue>";
    const char *types[] = {"int",    "i2",      "i8",       "float", "number",
                           "string", "boolean", "dateTime", "date"};
    std::vector<std::pair<std::string, std::string>> calls;
    for (const char *type : types) {
        for (const char *column : columns) {
            const std::string name = std::string("K_") + type + "_" + column;
            xml += "<method name=\"" + name + "\" access=\"read\"><column name=\"v\" type=\"" +
                   type + "\"/><sql>SELECT " + column +
                   " AS v FROM kinds ORDER BY 1</sql></method>";
            calls.emplace_back(name, "<Param/>");
            if (std::string_view(column) != "ts" && std::string_view(column) != "dt")
                continue;
            // Whole seconds only, all on the native path.
            xml += "<method name=\"" + name + "_whole\" access=\"read\"><column name=\"v\" " +
                   "type=\"" + type + "\"/><sql>SELECT " + column +
                   " AS v FROM kinds WHERE i IN (1, -7, 4) OR i IS NULL ORDER BY 1</sql></method>";
            calls.emplace_back(name + "_whole", "<Param/>");
        }
    }
    // Undeclared: typed from the result, expressions included, and an empty result.
    if (pg) {
        xml += R"(<method name="Times" access="read"><sql>SELECT ts, dt, i FROM kinds
                  WHERE i IN (1, -7, 4) ORDER BY i</sql></method>)";
        calls.emplace_back("Times", "<Param/>");
    }
    xml += R"(<method name="Undeclared" access="read"><sql>SELECT i, b, r, d, n, f, t, x,
              i + 1 AS e, COUNT(*) OVER () AS c, 'lit' AS s FROM kinds ORDER BY t, i</sql></method>
              <method name="Empty" access="read"><sql>SELECT i, i + 1 AS e, 'x' AS s FROM kinds
              WHERE 1 = 0</sql></method>
              <method name="Comment" access="read"><sql>-- nothing to run</sql></method>
              <method name="Two" access="read"><sql>SELECT 1 AS a; SELECT 2 AS b</sql></method>
              <method name="Broken" access="read"><sql>SELECT FROM WHERE</sql></method>
              <method name="Missing" access="read"><sql>SELECT x FROM no_such_table</sql></method>
              <method name="Quoted" access="read"><sql>SELECT 1 AS "a""b", 2 AS "1st"</sql></method>
              <method name="Bound" access="read"><param name="A" type="integer"/>
              <param name="B" type="float"/><param name="C" type="text" optional="true"/>
              <sql>SELECT :A AS a, :B AS b, :C AS c, :A + 1 AS again, ':A' AS literal</sql></method>
              </catalogue>)";
    for (const char *name : {"Undeclared", "Empty", "Quoted", "Broken", "Missing"})
        calls.emplace_back(name, "<Param/>");
    // Qt Sql's PREPARE ... AS on PostgreSQL says other things of these than the server does.
    if (!pg) {
        for (const char *name : {"Comment", "Two"})
            calls.emplace_back(name, "<Param/>");
    }
    calls.emplace_back("Bound", R"(<Param A="41" B="2.5" C="&lt;t&gt;"/>)");
    calls.emplace_back("Bound", R"(<Param A="-3" B="1e-7"/>)");
    calls.emplace_back("Bound", R"(<Param A="0" B="-1.5e20" C=""/>)");
    expectSameReplies(db, ServiceCatalogue::parse(xml), calls);
}

// A kept statement would keep its connection from closing (sqlite3_close refuses while one is
// open): the close finalizes them first.
TEST(KeptStatements, GoWithTheirConnection) {
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    const std::string sql = "SELECT ?1 + 1";
    sqlite3_stmt *statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
    sqlite3_bind_int(statement, 1, 41);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);  // left open mid-read
    keepStatement(db, sql, statement);
    EXPECT_EQ(takeKeptStatement(db, "SELECT 2"), nullptr);
    statement = takeKeptStatement(db, sql);
    ASSERT_NE(statement, nullptr);
    EXPECT_EQ(keptStatementCount(db), 0u);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);  // reset, its binding cleared
    EXPECT_EQ(sqlite3_column_type(statement, 0), SQLITE_NULL);
    keepStatement(db, sql, statement);
    EXPECT_EQ(keptStatementCount(db), 1u);
    EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

// Each thread reads on its own connection with its own kept statements; a detached thread's
// connection closes for all it kept.
TEST_F(ServiceFixture, KeptStatementsOnTwoThreads) {
    DatabaseSettings db;
    db.database = path("threads.db");
    createDemoDatabase(db.database, DemoDataOptions{50, 6, 7, kDate, 20});
    const auto openFiles = [file = std::filesystem::canonical(db.database.toStdString())] {
        int n = 0;
        std::error_code error;
        for (const auto &fd : std::filesystem::directory_iterator("/proc/self/fd"))
            n += std::filesystem::read_symlink(fd.path(), error) == file;
        return n;
    };
    SqlBusinessService s(shippedCatalogue(), db);
    const auto record = [&s](int ztbh) {
        std::string reply, error;
        EXPECT_EQ(s.call("Account_Set_Record", "<Param Ztbh=\"" + std::to_string(ztbh) + "\"/>",
                         reply, error),
                  0)
            << error;
        return reply;
    };
    const std::string four = record(4), five = record(5);
    EXPECT_NE(four, five);
    const int before = openFiles();
    std::thread worker([&] {
        s.threadAttach();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(record(5), five);
            EXPECT_EQ(record(4), four);
        }
        EXPECT_GT(openFiles(), before);
        s.threadDetach();
    });
    worker.join();
    EXPECT_EQ(record(4), four);
    EXPECT_EQ(openFiles(), before);
}

}  // namespace
