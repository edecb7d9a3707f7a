// The read methods behind the host's views: each lists exactly what the chart's bar counts.

#include <gtest/gtest.h>

#include <map>

#include "ServiceFixture.h"

namespace {

// The base SetUp runs first and the base TearDown last, so the service is created after the
// database it reads and is gone before the base cleans up.
class ViewMethods : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        m_db = demoDatabase("views.db", 400, 23);
        m_service = service(m_db);
    }
    void TearDown() override {
        m_service.reset();
        DriverFixture::TearDown();
    }
    // Runs a view's method for the demo day. The attributes are pasted into the element as they
    // are, so they need a leading blank and values already fit for XML.
    RecordsetPtr list(const std::string &method, const std::string &attributes) {
        return run(*m_service, method,
                   "<Param Ywrq=\"" + std::to_string(kDate) + "\"" + attributes + "/>");
    }

    DatabaseSettings m_db;
    std::unique_ptr<SqlBusinessService> m_service;
};

QV_INSTANTIATE_ON_BOTH_DRIVERS(ViewMethods);

TEST_P(ViewMethods, AStageListsTheAccountSetsItsBarCounts) {
    const RecordsetPtr overview =
        run(*m_service, "ProcessOverview", "<Param Ywrq=\"" + std::to_string(kDate) + "\"/>");
    ASSERT_TRUE(overview);
    std::int64_t exceptions = 0;
    for (int stage : {-1, 1, 2, 3, 4, 5, 6, 7, 0, 8}) {
        // The filter narrows the overview to one stage, so its RecordCount below is that stage's
        // bar. The next pass replaces the filter.
        overview->setFilter("l_type=" + std::to_string(stage));
        const RecordsetPtr rows =
            list("Stage_Account_List", " Stage=\"" + std::to_string(stage) + "\"");
        ASSERT_TRUE(rows) << stage;
        EXPECT_EQ(rows->RecordCount(), overview->RecordCount()) << stage;
        if (rows->RecordCount() == 0)
            continue;
        for (rows->MoveFirst(); !rows->EOF_(); rows->MoveNext()) {
            EXPECT_EQ(rows->value("l_type").toInt(), stage);
            // Summed over all stages: an account set listed under two stages would count its
            // exceptions twice, a missing one would leave the sum short.
            exceptions += rows->value("l_exceptions").toInt();
        }
    }
    // Every open exception of the day belongs to exactly one listed account set.
    EXPECT_EQ(exceptions, scalar(m_db,
                                 "SELECT COUNT(*) FROM account_exceptions "
                                 "WHERE l_ywrq = ? AND l_resolved = 0",
                                 {kDate})
                              .toLongLong());
    // Without open exceptions in the demo data, the comparison above would hold as 0 == 0 and
    // prove nothing.
    EXPECT_GT(exceptions, 0);
}

TEST_P(ViewMethods, APersonListsTheFinishedOrUnfinishedAccountSetsOfTheOverview) {
    const RecordsetPtr chart =
        run(*m_service, "ZZJDZL_Chart_List", "<Param Ywrq=\"" + std::to_string(kDate) + "\"/>");
    ASSERT_TRUE(chart);
    // With a single person, a list that ignored Fzr could still match the count.
    ASSERT_GT(chart->RecordCount(), 1);
    for (chart->MoveFirst(); !chart->EOF_(); chart->MoveNext()) {
        const std::string fzr = chart->value("fzr").toString();
        // Finished account sets are compared with the chart's ywc column, unfinished ones with
        // wwc.
        for (const auto &[finished, field] : {std::pair{1, "ywc"}, std::pair{0, "wwc"}}) {
            const RecordsetPtr rows =
                list("Person_Account_List",
                     " Fzr=\"" + fzr + "\" Finished=\"" + std::to_string(finished) + "\"");
            ASSERT_TRUE(rows);
            EXPECT_EQ(rows->RecordCount(), chart->value(field).toInt()) << fzr << " " << field;
            if (rows->RecordCount() == 0)
                continue;
            // Stage 7 is the finished one: each row of the finished list has it, and no row of the
            // unfinished list does.
            for (rows->MoveFirst(); !rows->EOF_(); rows->MoveNext())
                EXPECT_EQ(rows->value("l_type").toInt() == 7, finished == 1) << fzr;
        }
    }
    // A key is a bound value: one that reads as SQL finds nobody.
    const RecordsetPtr none = list("Person_Account_List", " Fzr=\"x' OR '1'='1\" Finished=\"0\"");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->RecordCount(), 0);
}

}  // namespace
