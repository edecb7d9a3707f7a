/*
 * Checks that calls which would run, grow or wait without end are cut off with a message, and that
 * the service still works afterwards. ServiceLimits feeds a small catalogue of endless and
 * oversized statements to a service with tight timeouts and caps, on both drivers. PostgresLimits
 * takes the shipped catalogue and holds a lock from a second connection while the service calls.
 * In both, scalar then confirms that the refused calls wrote nothing.
 */
#include <gtest/gtest.h>
#include <QSqlError>
#include <QSqlQuery>

#include "ServiceFixture.h"

namespace {

// EndlessCount yields no row until its count is complete, so only the timeout can end it, while
// EndlessRows keeps yielding rows and runs into the row cap. EndlessWrite never gets past its
// WHERE clause. Rows gives exactly N rows, as the recursion stops once x reaches N: N=3 gives 1, 2
// and 3. Its less-than sign is escaped because the statement sits inside XML.
const char *const kLimits = R"(<catalogue>
  <method name="EndlessCount" access="read">
    <sql>WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c</sql>
  </method>
  <method name="EndlessWrite" access="write" unchanged="ok">
    <sql>UPDATE sys_params SET vc_value = '9' WHERE (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL
         SELECT x + 1 FROM c) SELECT count(*) FROM c) = 0</sql>
  </method>
  <method name="EndlessRows" access="read">
    <sql>WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c</sql>
  </method>
  <method name="WritingRead" access="read">
    <sql>UPDATE sys_params SET vc_value = '9'</sql>
  </method>
  <method name="Rows" access="read">
    <param name="N" type="integer"/>
    <sql>WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x &lt; :N)
         SELECT x, 'abcdefghijklmnopqrstuvwxyz0123456789' AS t FROM c</sql>
  </method>
</catalogue>)";

// Every call ends: a statement that would run for ever is stopped by its timeout, a reply that
// would grow without bound by the cap, a read method's statement that writes is refused, each
// with a message and nothing written.
class ServiceLimits : public DriverFixture {
protected:
    // The base SetUp comes first because a SQLite database lies in the folder it makes. The limits
    // are set only after the demo data is loaded, so that the loading is not held to one second.
    void SetUp() override {
        DriverFixture::SetUp();
        m_settings = database("limits.db");
        DemoDataOptions options;
        options.accountSets = 20;
        options.businessDate = kDate;
        createDemoDatabase(m_settings, options);
        m_settings.readTimeoutS = 1;
        m_settings.writeTimeoutS = 1;
        m_settings.maxReplyRows = 1000;
    }

    DatabaseSettings m_settings;
};

QV_INSTANTIATE_ON_BOTH_DRIVERS(ServiceLimits);

TEST_P(ServiceLimits, EndlessStatementsAndOversizedRepliesEndInAMessage) {
    SqlBusinessService s(ServiceCatalogue::parse(kLimits), m_settings);
    // The error is searched for as a part of the message, so WritingRead can name just the
    // beginning that both drivers share.
    struct Case {
        const char *method;
        const char *param;
        const char *error;  // nullptr: succeeds
    } cases[] = {
        {"EndlessCount", "<Param/>", "数据库忙：查询未能完成，等待超过 1 秒，请稍后重试"},
        {"EndlessWrite", "<Param/>", "数据库忙：写入未能完成，等待超过 1 秒，请稍后重试"},
        {"EndlessRows", "<Param/>", "执行失败：结果超过 1000 行的上限，已拒绝"},
        // A read method runs read-only, whatever its statement does.
        {"WritingRead", "<Param/>", "执行失败"},
        {"Rows", "<Param N=\"1000\"/>", nullptr},  // at the row cap, under the byte cap
        {"Rows", "<Param N=\"1001\"/>", "结果超过 1000 行的上限"},
        {"Rows", "<Param N=\"900\"/>", nullptr},
    };
    // All cases share one service, so each also shows that the refusal before it left the
    // connection usable. The cap is inclusive: 1000 rows pass and 1001 do not.
    for (const Case &c : cases) {
        std::string reply, error;
        const int result = s.call(c.method, c.param, reply, error);
        if (!c.error) {
            EXPECT_GE(result, 0) << c.method << c.param << ": " << error;
            continue;
        }
        EXPECT_LT(result, 0) << c.method << c.param;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.method << ": " << error;
    }
    // Both writing statements would have set 9, so the 5 shows that neither the timed-out write
    // nor the refused one was kept.
    EXPECT_EQ(scalar(m_settings, "SELECT vc_value FROM sys_params").toString(),
              QStringLiteral("5"));

    // The byte cap on its own: rows of a wider reply.
    m_settings.maxReplyRows = 1'000'000;
    // 48 * 1024 is the 49152 in the message. The text column alone has 36 characters a row, so
    // 5000 rows come to 180000 and pass the byte cap, while the row cap of a million is far off.
    m_settings.maxReplyBytes = 48 * 1024;
    SqlBusinessService wide(ServiceCatalogue::parse(kLimits), m_settings);
    std::string reply, error;
    EXPECT_LT(wide.call("Rows", "<Param N=\"5000\"/>", reply, error), 0);
    EXPECT_NE(error.find("结果超过 49152 字节的上限，已拒绝"), std::string::npos) << error;
    // And the connection serves the next call.
    EXPECT_GE(wide.call("Rows", "<Param N=\"10\"/>", reply, error), 0) << error;
}

// Another session holds what a method needs: the method gives up after the lock timeout with
// the message, writes nothing, and works again once the lock is gone.
class PostgresLimits : public PostgresDatabaseFixture {};

TEST_F(PostgresLimits, AHeldLockEndsInTheMessageWithinTheLockTimeout) {
    DatabaseSettings settings = createDemo(QStringLiteral("qvlock"), 100);
    settings.lockTimeoutMs = 500;
    SqlBusinessService s(shippedCatalogue(), settings);
    // Takes the first open exception from the data, so that the call can succeed once the lock is
    // gone. The lambda also ends the life of the probe's query and handle, which must happen
    // before removeDatabase below.
    const std::string liquidate = [&] {
        QSqlDatabase db = OpenTestConnection(settings, "lock-probe");
        QSqlQuery q(db);
        q.exec(
            "SELECT l_ztbh, l_errCode, vc_error FROM account_exceptions "
            "WHERE l_resolved = 0 ORDER BY l_id LIMIT 1");
        std::string text = "<Param Ywrq=\"" + std::to_string(kDate) + "\"";
        if (q.next())
            text += " Ztbh=\"" + q.value(0).toString().toStdString() + "\" ErrCode=\"" +
                    q.value(1).toString().toStdString() + "\" ErrText=\"" +
                    q.value(2).toString().toStdString() + "\"";
        return text + "/>";
    }();
    QSqlDatabase::removeDatabase("lock-probe");

    // Each lock is the kind its method collides with. In PostgreSQL a plain SELECT waits only for
    // an ACCESS EXCLUSIVE table lock, whereas row locks from FOR UPDATE let readers pass and stop
    // the method that updates those rows.
    struct Case {
        const char *hold;
        const char *method;
        std::string param;
    } cases[] = {
        {"LOCK TABLE sys_params IN ACCESS EXCLUSIVE MODE", "Get_Account_SysParam",
         "<Param FundID=\"0\" Param=\"XTCS_ZZJDSXSJ\" Default=\"5\"/>"},
        {"SELECT * FROM account_exceptions FOR UPDATE", "Liquidate_Exception", liquidate},
    };
    const QString resolved =
        QStringLiteral("SELECT COUNT(*) FROM account_exceptions WHERE l_resolved = 1");
    const int before = scalar(settings, resolved).toInt();
    const char *const busy = "数据库忙：数据被其他连接锁定，等待超过 0.5 秒，请稍后重试";
    for (const Case &c : cases) {
        {
            QSqlDatabase holder = OpenTestConnection(settings, "lock-holder");
            // The locks last as long as the transaction. Without one they would be released as
            // soon as the statement ended.
            ASSERT_TRUE(holder.transaction());
            QSqlQuery hold(holder);
            ASSERT_TRUE(hold.exec(c.hold)) << hold.lastError().text().toStdString();
            std::string reply, error;
            EXPECT_LT(s.call(c.method, c.param, reply, error), 0) << c.method;
            EXPECT_EQ(error, busy) << c.method;
            // Has to come before the second call, which would otherwise wait for the same lock and
            // fail again.
            holder.rollback();
            std::string again;
            EXPECT_GE(s.call(c.method, c.param, reply, again), 0) << c.method << ": " << again;
        }
        QSqlDatabase::removeDatabase("lock-holder");
    }
    // Exactly one more: the call under the lock added nothing and its repeat resolved one
    // exception, so 7 before would be 8 now.
    EXPECT_EQ(scalar(settings, resolved).toInt(), before + 1)
        << "only the call after the lock was released wrote";
}

}  // namespace
