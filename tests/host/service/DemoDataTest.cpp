/*
 * Generates demo databases and reads them back, mostly through the service, to check what callers
 * may rely on: equal options give equal data, the data covers the cases the screens show, a
 * further business date can be added or replaced, and an aborted generation can be repeated. The
 * fixture tests take their settings from database() and open a service on them after the
 * generation. The last test needs no service and only watches the progress callback on a SQLite
 * file.
 */
#include <gtest/gtest.h>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <set>

#include "ServiceFixture.h"
#include "context/HostEntryPoints.h"
#include "hostapi/core/RowsetXml.h"

namespace {

using DemoData = DriverFixture;
QV_INSTANTIATE_ON_BOTH_DRIVERS(DemoData);

// Returns the raw reply, so a comparison covers the whole text. It uses EXPECT because a fatal
// ASSERT cannot be used in a function that returns a value; after a failed call the text is still
// returned.
std::string reply(SqlBusinessService &s, const std::string &method, const std::string &param) {
    std::string text, error;
    EXPECT_GE(s.call(method, param, text, error), 0) << error;
    return text;
}

TEST_P(DemoData, TheSameOptionsGiveTheSameData) {
    DemoDataOptions options;
    options.businessDate = kDate;
    options.seed = 5;
    const DatabaseSettings da = database("a.db"), db = database("b.db"), dc = database("c.db");
    const DemoDataCounts a = createDemoDatabase(da, options);
    const DemoDataCounts b = createDemoDatabase(db, options);
    // The third database differs from the first two in its seed alone, so a differing reply below
    // can only come from the seed.
    options.seed = 6;
    createDemoDatabase(dc, options);
    // The options leave the number of account sets alone, so 60 is the default.
    EXPECT_EQ(a.accountSets, 60);
    EXPECT_EQ(a.exceptions, b.exceptions);
    auto sa = service(da), sb = service(db), sc = service(dc);
    // The day written here must equal kDate, the date the data was generated for.
    const std::string day = "<Param Ywrq=\"46013\"/>";
    for (const char *method : {"ProcessOverview", "ProcessException", "ZZJDZL_Chart_List"}) {
        EXPECT_EQ(reply(*sa, method, day), reply(*sb, method, day)) << method;
        EXPECT_NE(reply(*sa, method, day), reply(*sc, method, day)) << method;
    }
}

TEST_P(DemoData, CoversEveryStageSourceAndBothSidesOfTheClearingRange) {
    DemoDataOptions options;
    options.accountSets = 400;
    options.businessDate = kDate;
    const DatabaseSettings db = database("demo.db");
    const DemoDataCounts counts = createDemoDatabase(db, options);
    EXPECT_EQ(counts.accountSets, 400);
    EXPECT_EQ(counts.stages, 400);
    auto s = service(db);
    const RecordsetPtr overview = run(*s, "ProcessOverview", "<Param Ywrq=\"46013\"/>");
    const RecordsetPtr exceptions = run(*s, "ProcessException", "<Param Ywrq=\"46013\"/>");
    const RecordsetPtr chart = run(*s, "ZZJDZL_Chart_List", "<Param Ywrq=\"46013\"/>");
    // Stops here if a call gave no recordset, because the loops below dereference all three.
    ASSERT_TRUE(overview && exceptions && chart);
    std::set<std::int64_t> stages;
    std::set<std::string> persons;
    for (overview->MoveFirst(); !overview->EOF_(); overview->MoveNext()) {
        stages.insert(overview->value("l_type").toInt());
        persons.insert(overview->value("fzr").toString());
        EXPECT_FALSE(overview->value("vc_name").toString().empty());
    }
    // Comparing whole sets catches a stage that is missing as well as one that is not expected.
    EXPECT_EQ(stages, (std::set<std::int64_t>{-1, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(persons.size(), 6u);
    EXPECT_EQ(chart->RecordCount(), 6);

    std::set<std::string> sources;
    int inside = 0, outside = 0;
    for (exceptions->MoveFirst(); !exceptions->EOF_(); exceptions->MoveNext()) {
        sources.insert(exceptions->value("vc_source").toString());
        const std::int64_t code = exceptions->value("l_errCode").toInt();
        (IsClearingErrCode(code) ? inside : outside)++;
        EXPECT_FALSE(exceptions->value("vc_exception").toString().empty());
    }
    EXPECT_EQ(sources, (std::set<std::string>{"DZDZ", "GGSJ", "GZ", "PLZZ", "RZQS"}));
    EXPECT_GT(inside, 0);
    EXPECT_GT(outside, 0);
    // Every account set at stage -1 has an open exception.
    overview->setFilter("l_type=-1");
    // The filter is set before MoveFirst, so the loop visits the rows at stage -1 only. For each
    // of them the exceptions are filtered by its account set, and the record count is then that of
    // the matching rows.
    for (overview->MoveFirst(); !overview->EOF_(); overview->MoveNext()) {
        exceptions->setFilter("l_ztbh=" + overview->value("l_ztbh").toString());
        EXPECT_GT(exceptions->RecordCount(), 0) << overview->value("l_ztbh").toString();
    }
}

TEST_P(DemoData, AnotherDateCanBeAddedAndReplaced) {
    DemoDataOptions options;
    options.businessDate = kDate;
    const DatabaseSettings db = database("demo.db");
    createDemoDatabase(db, options);
    // The same service stays open while dates are added, so it must also see data written after it
    // was created.
    auto s = service(db);
    const std::string first = reply(*s, "ProcessException", "<Param Ywrq=\"46013\"/>");
    const DemoDataCounts added = addDemoBusinessDate(db, kDate + 1);
    EXPECT_EQ(added.stages, 60);
    const std::string second = reply(*s, "ProcessException", "<Param Ywrq=\"46014\"/>");
    EXPECT_NE(first, second);
    EXPECT_EQ(reply(*s, "ProcessException", "<Param Ywrq=\"46013\"/>"), first);
    // Adding the same date again replaces its rows: the count below stays 60 instead of growing to
    // 120, and the reply is the same as before.
    const DemoDataCounts again = addDemoBusinessDate(db, kDate + 1);
    EXPECT_EQ(again.exceptions, added.exceptions);
    EXPECT_EQ(
        scalar(db, "SELECT COUNT(*) FROM account_stages WHERE l_ywrq = ?", {kDate + 1}).toInt(),
        60);
    EXPECT_EQ(reply(*s, "ProcessException", "<Param Ywrq=\"46014\"/>"), second);
    EXPECT_THROW(addDemoBusinessDate(missingDatabase("none.db"), kDate), Exception);
    // A database that holds the tables already is not filled again.
    EXPECT_THROW(createDemoDatabase(db, options), Exception);
}

// Stopped while the account sets are written (on PostgreSQL inside the copy), a generation leaves
// nothing behind, and the same database can be made afresh at once.
TEST_P(DemoData, AGenerationStoppedMidwayLeavesNothing) {
    DemoDataOptions options;
    options.accountSets = 10000;
    options.businessDate = kDate;
    const DatabaseSettings db = database("stopped.db");
    // An exception thrown by the progress callback ends the generation and comes out of
    // createDemoDatabase.
    const auto stop = [](std::int64_t done, std::int64_t) {
        if (done >= 4096)
            throw Exception("stopped");
    };
    EXPECT_THROW(createDemoDatabase(db, options, stop), Exception);
    // On PostgreSQL the database itself remains, so only its tables can be looked for. On SQLite
    // the file must be gone.
    if (postgres())
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'public'").toInt(),
                  0);
    else
        EXPECT_FALSE(QFileInfo::exists(db.database));
    // This run would throw if tables were left over, since a database that already holds them is
    // refused.
    const DemoDataCounts counts = createDemoDatabase(db, options);
    EXPECT_EQ(counts.stages, 10000);
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM account_sets").toInt(), 10000);
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM account_exceptions").toInt(), counts.exceptions);
}

}  // namespace

namespace {

// A large generation tells how far it is, in steps that only grow, up to its total.
TEST(DemoDataProgress, ReportsGrowingStepsUpToTheTotal) {
    const QTemporaryDir dir;
    DemoDataOptions options;
    options.accountSets = 10000;
    options.businessDate = 46013;
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    DatabaseSettings settings;
    settings.database = dir.filePath(QStringLiteral("reported.db"));
    createDemoDatabase(settings, options, [&reports](std::int64_t done, std::int64_t total) {
        reports.emplace_back(done, total);
    });
    ASSERT_GE(reports.size(), 4u);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        // The total counts two passes: 10000 account sets and 10000 stages.
        EXPECT_EQ(reports[i].second, 20000);
        EXPECT_LE(reports[i].first, reports[i].second);
        if (i > 0) {
            // Strictly greater, so no step is reported twice.
            EXPECT_GT(reports[i].first, reports[i - 1].first);
        }
    }
    // Anything above 10000 already belongs to the stages; the last report need not reach 20000.
    EXPECT_GT(reports.back().first, 15000) << "the stages are counted too";
}

}  // namespace
