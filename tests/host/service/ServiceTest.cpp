/*
 * Runs the business methods against a demo database and checks their answers against counts and
 * values read straight from its tables. Each case runs once per database driver, with a new
 * database and service from the fixture. Requests are small XML texts; successful replies are
 * examined as recordsets, failures by a negative result and an error text. The later cases cover
 * two callers on one record, hostile parameter values, malformed requests and calls from several
 * threads through the gateway.
 */
#include <gtest/gtest.h>
#include <QSqlQuery>
#include <QThread>
#include <chrono>
#include <map>
#include <thread>

#include "ServiceFixture.h"
#include "hostapi/core/RowsetXml.h"
#include "platform/data/OleDate.h"

namespace {

class ServiceMethods : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        m_db = demoDatabase("demo.db", 300, 11);
        m_service = service(m_db);
    }
    // The service goes first, so that it no longer exists when the base fixture clears up what the
    // service was built on.
    void TearDown() override {
        m_service.reset();
        DriverFixture::TearDown();
    }
    // The day is a plain integer. The cases pass kDate + 1 for a day on which the demo data has
    // neither stages nor exceptions.
    std::string ywrq(std::int32_t date = kDate) const {
        return "<Param Ywrq=\"" + std::to_string(date) + "\" />";
    }
    // Reads the tables directly and not through the service, which makes it the independent side
    // of the comparisons.
    qlonglong count(const QString &sql, const QVariantList &binds = {}) {
        return scalar(m_db, sql, binds).toLongLong();
    }

    // Takes its values from the current row of the recordset, which must therefore stand on a row.
    // The text is a copy: it still names the same exception after that one has been resolved.
    std::string liquidation(const RecordsetPtr &open) const {
        return "<Param Ywrq=\"" + std::to_string(kDate) + "\" Ztbh=\"" +
               open->value("l_ztbh").toString() + "\" ErrCode=\"" +
               open->value("l_errCode").toString() + "\" ErrText=\"" +
               open->value("vc_error").toString() + "\"/>";
    }

    DatabaseSettings m_db;
    std::unique_ptr<SqlBusinessService> m_service;
};

QV_INSTANTIATE_ON_BOTH_DRIVERS(ServiceMethods);

TEST_P(ServiceMethods, ProcessOverviewHasEveryAccountSetWithItsStage) {
    const RecordsetPtr rs = run(*m_service, "ProcessOverview", ywrq());
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), count("SELECT COUNT(*) FROM account_sets"));
    for (const char *f : {"l_ztbh", "vc_name", "l_type", "fzr"})
        EXPECT_GE(rs->fieldIndex(f), 0) << f;
    EXPECT_EQ(rs->field(rs->fieldIndex("l_type")).type, RsType::Integer);
    // Each setFilter replaces the one before, so RecordCount is the number of rows at this stage
    // alone.
    for (int stage : {-1, 1, 2, 3, 4, 5, 6, 7}) {
        rs->setFilter("l_type=" + std::to_string(stage));
        EXPECT_EQ(rs->RecordCount(),
                  count("SELECT COUNT(*) FROM account_stages WHERE l_ywrq = ? AND l_type = ?",
                        {kDate, stage}))
            << stage;
        // Without this a stage missing from the demo data would pass as 0 equal to 0.
        EXPECT_GT(rs->RecordCount(), 0) << "the demo data covers stage " << stage;
    }
    // A date without stages: every account set has not started.
    const RecordsetPtr other = run(*m_service, "ProcessOverview", ywrq(kDate + 1));
    ASSERT_TRUE(other);
    // Stage 1 is what an account set gets when it has no stage row for the day, so the filter must
    // keep all of them.
    other->setFilter("l_type=1");
    EXPECT_EQ(other->RecordCount(), count("SELECT COUNT(*) FROM account_sets"));
}

TEST_P(ServiceMethods, ProcessExceptionListsTheOpenExceptionsOfTheDay) {
    const RecordsetPtr rs = run(*m_service, "ProcessException", ywrq());
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(),
              count("SELECT COUNT(*) FROM account_exceptions WHERE l_ywrq = ? AND l_resolved = 0",
                    {kDate}));
    // Were the two counts equal, the check above would also pass for a method that ignored the day
    // and the resolved flag.
    EXPECT_LT(rs->RecordCount(), count("SELECT COUNT(*) FROM account_exceptions"))
        << "some demo exceptions are resolved";
    const std::vector<std::string> names = {"l_ztbh",  "l_errCode", "vc_error",
                                            "vc_name", "vc_source", "vc_exception"};
    ASSERT_EQ(rs->fieldCount(), 6);
    // Compares by position, so the order of the columns is checked along with their names.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rs->field(i).name, names[static_cast<std::size_t>(i)]);
    // The account-set name comes from the account set.
    rs->MoveFirst();
    EXPECT_EQ(rs->value("vc_name").toString(),
              scalar(m_db, "SELECT vc_name FROM account_sets WHERE l_ztbh = ?",
                     {QVariant::fromValue(rs->value("l_ztbh").toInt())})
                  .toString()
                  .toStdString());
    // A day without exceptions is a successful call with an empty recordset, not an error.
    EXPECT_EQ(run(*m_service, "ProcessException", ywrq(kDate + 1))->RecordCount(), 0);
}

TEST_P(ServiceMethods, ChartListCountsFinishedAndUnfinishedPerPerson) {
    const RecordsetPtr rs = run(*m_service, "ZZJDZL_Chart_List", ywrq());
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), count("SELECT COUNT(DISTINCT fzr) FROM account_sets"));
    EXPECT_EQ(rs->field(rs->fieldIndex("ywc")).type, RsType::Integer);
    EXPECT_EQ(rs->field(rs->fieldIndex("wwc")).type, RsType::Integer);
    // Starts empty and is compared strictly: the keys must be non-empty, ascending and without
    // duplicates. The comparison is by the bytes of the UTF-8 text.
    std::string previous;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        const QString fzr = QString::fromStdString(rs->value("fzr").toString());
        EXPECT_LT(previous, fzr.toStdString()) << "ordered by the person's key";
        previous = fzr.toStdString();
        // Finished means stage 7 on that day. The total below comes from account_sets alone, so a
        // set with no stage row for the day counts as unfinished: with 10 sets, 3 of them at stage
        // 7, ywc is 3 and wwc is 7.
        const qlonglong done = count(
            "SELECT COUNT(*) FROM account_sets a JOIN account_stages s ON s.l_ztbh = a.l_ztbh "
            "WHERE a.fzr = ? AND s.l_ywrq = ? AND s.l_type = 7",
            {fzr, kDate});
        const qlonglong all = count("SELECT COUNT(*) FROM account_sets WHERE fzr = ?", {fzr});
        EXPECT_EQ(rs->value("ywc"), Variant(std::int64_t{done})) << previous;
        EXPECT_EQ(rs->value("wwc"), Variant(std::int64_t{all - done})) << previous;
        EXPECT_EQ(rs->value("vc_name").toString(),
                  scalar(m_db, "SELECT vc_name FROM persons_in_charge WHERE fzr = ?", {fzr})
                      .toString()
                      .toStdString());
    }
}

TEST_P(ServiceMethods, SystemParameterDictionaryAndDatabaseDate) {
    RecordsetPtr rs = run(*m_service, "Get_Account_SysParam",
                          R"(<Param FundID="0" Param="XTCS_ZZJDSXSJ" Default="5" Desc=""/>)");
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->value(0), Variant("5"));
    rs = run(*m_service, "Get_Account_SysParam",
             R"(<Param FundID="0" Param="XTCS_MISSING" Default="7" Desc=""/>)");
    ASSERT_TRUE(rs);
    // The Default of the request is not turned into a row: an unknown parameter gives an empty
    // recordset although 7 was offered.
    EXPECT_EQ(rs->RecordCount(), 0);

    rs = run(*m_service, "Get_Dictionary", R"(<Param DictName="用户列表"/>)");
    ASSERT_TRUE(rs);
    // One entry more than there are persons: admin is in the list as well.
    EXPECT_EQ(rs->RecordCount(), count("SELECT COUNT(*) FROM persons_in_charge") + 1);
    EXPECT_EQ(rs->field(0).name, "value");
    EXPECT_EQ(rs->field(1).name, "caption");
    EXPECT_EQ(rs->value("value"), Variant("admin"));  // order 0 comes first

    rs = run(*m_service, "Get_Database_Date", "<Param/>");
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->field(0).type, RsType::DateTime);
    EXPECT_EQ(rs->value(0).type(), VarType::Date);
    // The database's clock can't be predicted, so only a lower bound is checked.
    EXPECT_GT(rs->value(0).toDate(), *encodeOleDate({2024, 1, 1}));
}

TEST_P(ServiceMethods, LiquidateExceptionResolvesExactlyThatException) {
    RecordsetPtr open = run(*m_service, "ProcessException", ywrq());
    ASSERT_TRUE(open && open->RecordCount() > 0);
    const std::int64_t before = open->RecordCount();
    // Built once, before the exception is resolved, and sent twice: the second call must ask for
    // exactly what the first one has already cleared.
    const std::string request = liquidation(open);
    RecordsetPtr done = run(*m_service, "Liquidate_Exception", request);
    ASSERT_TRUE(done);
    ASSERT_EQ(done->RecordCount(), 1);
    // Several open rows may share the day, account set, code and text, so the count can exceed 1.
    // With 40 open and 2 changed, 38 must remain, after the first call and after the refused
    // second one.
    const std::int64_t changed = done->value("l_count").toInt();
    EXPECT_GE(changed, 1);
    EXPECT_EQ(run(*m_service, "ProcessException", ywrq())->RecordCount(), before - changed);
    // Already resolved, as by another desktop: the second one is told, nothing more changes.
    std::string reply, error;
    EXPECT_LT(m_service->call("Liquidate_Exception", request, reply, error), 0);
    EXPECT_EQ(error, kRecordChangedText);
    EXPECT_EQ(run(*m_service, "ProcessException", ywrq())->RecordCount(), before - changed);
}

// Two desktops clear the same exception at once. The second waits for the first one's
// transaction, finds the exception cleared and is told so: cleared once, nothing lost or doubled.
TEST_P(ServiceMethods, TheSecondOfTwoDesktopsActingOnOneRecordIsToldAndChangesNothing) {
    // The case is the second desktop waiting for the first, not its lock timeout: on a loaded
    // machine the first may commit later than the default timeout.
    DatabaseSettings patient = m_db;
    // Must exceed the wait for the lock further down, which may take 30 seconds or more before the
    // first desktop commits.
    patient.lockTimeoutMs = 60'000;
    m_service = service(patient);
    const RecordsetPtr open = run(*m_service, "ProcessException", ywrq());
    ASSERT_TRUE(open && open->RecordCount() > 0);
    const std::string request = liquidation(open);
    // Counts over all days, so a row changed by mistake on another day would show up too.
    const QString resolved = "SELECT COUNT(*) FROM account_exceptions WHERE l_resolved = 1";
    const qlonglong before = count(resolved);

    int result = 0;
    std::string error;
    {
        // The first desktop, in the middle of its transaction.
        QSqlDatabase first = OpenTestConnection(m_db, "first-desktop");
        ASSERT_TRUE(first.isOpen());
        ASSERT_TRUE(first.transaction());
        QSqlQuery clear(first);
        // Picks the rows by the same day, account set, code and text as the request, so both
        // desktops compete for the same rows.
        ASSERT_TRUE(clear.prepare(
            "UPDATE account_exceptions SET l_resolved = 1 WHERE l_ywrq = ? AND l_ztbh = ? AND "
            "l_errCode = ? AND vc_error = ? AND l_resolved = 0"));
        clear.addBindValue(kDate);
        clear.addBindValue(QVariant::fromValue(open->value("l_ztbh").toInt()));
        clear.addBindValue(QVariant::fromValue(open->value("l_errCode").toInt()));
        clear.addBindValue(QString::fromStdString(open->value("vc_error").toString()));
        ASSERT_TRUE(clear.exec());
        const int cleared = clear.numRowsAffected();
        ASSERT_GE(cleared, 1);

        // Attach, call and detach happen on the one thread, as a Qt database connection may be
        // used only by the thread that opened it. The result and error are written here and read
        // only after the join, so they need no lock.
        std::thread second([&] {
            m_service->threadAttach();
            std::string reply;
            result = m_service->call("Liquidate_Exception", request, reply, error);
            m_service->threadDetach();
        });
        // SQLite has no such view to ask. There the commit may come before or during the second
        // call; the outcome expected is the same.
        if (postgres()) {
            // Commit only once the second desktop waits for the row: the case of both at once.
            const QString waiting =
                "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                "current_database() AND wait_event_type = 'Lock'";
            // Polls up to 3000 times with pauses of 10 ms, about 30 seconds. The check after the
            // loop fails if the second desktop never came to wait.
            for (int i = 0; i < 3000 && count(waiting) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_EQ(count(waiting), 1);
        }
        // The commit has to precede the join: the second desktop waits for this transaction, so
        // joining first would block until its lock timeout.
        EXPECT_TRUE(first.commit());
        second.join();
        // Grown by the first desktop's rows only; the second added none.
        EXPECT_EQ(count(resolved), before + cleared);
    }
    // The handle and its query ended with the block above, as removing the connection requires.
    QSqlDatabase::removeDatabase("first-desktop");
    EXPECT_LT(result, 0);
    EXPECT_EQ(error, kRecordChangedText);
}

TEST_P(ServiceMethods, ValuesAreBoundNeverPastedIntoTheSql) {
    struct Case {
        const char *method;
        const char *param;
    } cases[] = {
        {"Get_Account_SysParam",
         R"(<Param FundID="0" Param="XTCS_ZZJDSXSJ' OR '1'='1" Default="" Desc=""/>)"},
        {"Get_Account_SysParam", R"(<Param FundID="0" Param="1 OR 1=1" Default="" Desc=""/>)"},
        {"Get_Dictionary", R"(<Param DictName="' OR 1=1 --"/>)"},
        {"Get_Dictionary", R"(<Param DictName="用户列表'; DROP TABLE dictionaries; --"/>)"},
    };
    // Pasted into the SQL, these values would widen the condition or end the statement. Bound,
    // each is merely a name that no row has: the call succeeds and finds nothing.
    for (const Case &c : cases) {
        const RecordsetPtr rs = run(*m_service, c.method, c.param);
        ASSERT_TRUE(rs) << c.param;
        EXPECT_EQ(rs->RecordCount(), 0) << c.param;
    }
    // Shows that the table named in the DROP attempt still exists and has rows.
    EXPECT_GT(count("SELECT COUNT(*) FROM dictionaries"), 0);
    // An integer parameter takes integers only.
    std::string reply, error;
    // The whole text must be a number: "1 OR 1=1" is refused, not read as its leading 1.
    EXPECT_LT(m_service->call("ProcessOverview", R"(<Param Ywrq="1 OR 1=1"/>)", reply, error), 0);
    EXPECT_NE(error.find("不是整数"), std::string::npos) << error;
}

// Each fault has its own message. An absent Ywrq is reported as missing, while an empty one is
// present but not an integer.
TEST_P(ServiceMethods, UnknownMethodsAndMissingParametersAreErrors) {
    struct Case {
        const char *method;
        const char *param;
        const char *part;
    } cases[] = {
        {"NoSuchMethod", "<Param/>", "未知的业务方法"},
        {"ProcessOverview", "<Param/>", "缺少参数 Ywrq"},
        {"ProcessOverview", "<Param Ywrq=''/>", "不是整数"},
        {"ProcessOverview", "<Param Ywrq='1'", "不是合法的XML"},
    };
    for (const Case &c : cases) {
        std::string reply, error;
        EXPECT_LT(m_service->call(c.method, c.param, reply, error), 0) << c.method;
        EXPECT_NE(error.find(c.part), std::string::npos) << c.method << ": " << error;
    }
}

TEST_P(ServiceMethods, WorkersAndTheUserInterfaceThreadCallAtOnceThroughTheGateway) {
    // The gateway is given a plain pointer and the fixture keeps ownership, so it is cleared again
    // before the fixture destroys the service.
    SetBusinessService(m_service.get());
    const std::int64_t expected = count("SELECT COUNT(*) FROM account_sets");
    std::atomic<int> good{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            // One scope per worker, held around all ten of its calls.
            TGatewayThreadScope scope;
            for (int i = 0; i < 10; ++i) {
                Variant reply;
                std::string error;
                if (BussinessMethod("ProcessOverview", ywrq(), reply, error) < 0) {
                    // A failed call is reported and left out of the count, and the worker carries
                    // on with its next one.
                    ADD_FAILURE() << error;
                    continue;
                }
                const RecordsetPtr rs = XmlToRecordSet(reply.toString());
                if (rs && rs->RecordCount() == expected)
                    ++good;
            }
        });
    }
    // Meanwhile the test's own thread calls a different method, so the two methods overlap.
    for (int i = 0; i < 10; ++i) {
        Variant reply;
        std::string error;
        ASSERT_GE(BussinessMethod("ZZJDZL_Chart_List", ywrq(), reply, error), 0) << error;
    }
    for (std::thread &w : workers)
        w.join();
    // Only after the joins, since the workers call through the gateway until they end.
    SetBusinessService(nullptr);
    // 4 workers with 10 calls each.
    EXPECT_EQ(good.load(), 40);
}

}  // namespace
