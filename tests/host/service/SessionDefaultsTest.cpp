#include <gtest/gtest.h>

#include "ServiceFixture.h"
#include "host/service/SessionDefaults.h"

namespace {

const char *const kSession = R"(<catalogue>
  <method name="Settings" access="read">
    <sql>SELECT current_setting('transaction_read_only') AS "ro",
                current_setting('statement_timeout') AS "st",
                current_setting('lock_timeout') AS "lt",
                (SELECT source FROM pg_settings WHERE name = 'statement_timeout') AS "source"</sql>
  </method>
  <method name="UnsetByFunction" access="read">
    <sql>SELECT set_config('default_transaction_read_only', 'off', false) AS a,
                set_config('statement_timeout', '0', false) AS b,
                set_config('lock_timeout', '0', false) AS c</sql>
  </method>
  <method name="UnsetBySet" access="read">
    <sql>SET statement_timeout = 0</sql>
  </method>
  <method name="UnsetInWrite" access="write" unchanged="ok">
    <sql>UPDATE sys_params SET vc_value = '7'
         WHERE vc_param = set_config('default_transaction_read_only', 'off', false)</sql>
  </method>
  <method name="Sneaky" access="read">
    <sql>UPDATE sys_params SET vc_value = '99'</sql>
  </method>
  <method name="EndlessCount" access="read">
    <sql>WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c</sql>
  </method>
  <method name="Honest" access="write">
    <sql>UPDATE sys_params SET vc_value = '6' WHERE vc_param = 'XTCS_ZZJDSXSJ'</sql>
  </method>
</catalogue>)";

TEST(SessionSettings, OnlyQueriesAndDmlWithoutSetConfigLeaveThemAsTheyAre) {
    const struct {
        const char *sql;
        bool keeps;
    } cases[] = {
        {"SELECT 1", true},
        {"  (select 1) UNION (SELECT 2)", true},
        {"-- the overview\n/* of the day */ WITH x AS (SELECT 1) SELECT * FROM x", true},
        {"values (1)", true},
        {"UPDATE t SET a = 1", true},
        {"WITH x AS (SELECT 1) DELETE FROM t", true},
        {"SELECT Set_Config('statement_timeout', '0', false)", false},
        {"SELECT pg_catalog.set_config('lock_timeout', '0', false)", false},
        {"SET statement_timeout = 0", false},
        {"RESET ALL", false},
        {"DISCARD ALL", false},
        {"BEGIN", false},
        {"/* unterminated SELECT 1", false},
        {"-- SELECT 1", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keepsSessionSettings(c.sql), c.keeps) << c.sql;
}

// On a connection of its own to the server a read runs as its one statement, bounded by the
// session's defaults; behind the pooler it begins its own transaction. Either way every read is
// read-only and bounded by the service's timeouts, whatever an earlier statement set, and a
// write method still writes.
class PostgresSessionDefaults : public PostgresDatabaseFixture {
protected:
    DatabaseSettings demo() {
        DatabaseSettings settings = createDemo(QStringLiteral("qvsession"), 10);
        settings.readTimeoutS = 1;
        settings.lockTimeoutMs = 700;
        return settings;
    }

    // Every read is read-only with the read timeouts; `alone` says how it ran.
    void expectBounded(SqlBusinessService &s, bool alone) {
        const RecordsetPtr rs = run(s, "Settings", "<Param/>");
        ASSERT_TRUE(rs);
        ASSERT_EQ(rs->RecordCount(), 1);
        EXPECT_EQ(rs->value("ro").toString(), "on");
        EXPECT_EQ(rs->value("st").toString(), "1s");
        EXPECT_EQ(rs->value("lt").toString(), "700ms");
        // The startup options', or the transaction's SET LOCAL.
        EXPECT_EQ(rs->value("source").toString(), alone ? "client" : "session");
        EXPECT_NE(failureOf(s, "Sneaky").find("数据库不允许写入"), std::string::npos);
        EXPECT_NE(failureOf(s, "EndlessCount").find("等待超过 1 秒"), std::string::npos);
    }

    std::string failureOf(SqlBusinessService &s, const char *method) {
        std::string reply, error;
        EXPECT_LT(s.call(method, "<Param/>", reply, error), 0) << method;
        return error;
    }
};

TEST_F(PostgresSessionDefaults, EveryReadStaysReadOnlyAndBoundedWhateverAStatementSets) {
    const DatabaseSettings settings = demo();
    SqlBusinessService s(ServiceCatalogue::parse(kSession), settings);
    const bool alone = !TestPgServer::get().pooled();
    expectBounded(s, alone);
    for (const char *unset : {"UnsetByFunction", "UnsetBySet", "UnsetInWrite"}) {
        std::string reply, error;
        ASSERT_GE(s.call(unset, "<Param/>", reply, error), 0) << unset << ": " << error;
        expectBounded(s, alone);
    }
    std::string reply, error;
    ASSERT_GE(s.call("Honest", "<Param/>", reply, error), 0) << error;
    expectBounded(s, alone);
    EXPECT_EQ(scalar(settings, "SELECT vc_value FROM sys_params").toString(), QStringLiteral("6"));
}

// A database its administrator made read-only by default stays so for write methods.
TEST_F(PostgresSessionDefaults, ADatabaseReadOnlyByDefaultRefusesWrites) {
    if (TestPgServer::get().pooled())
        GTEST_SKIP() << "the pooler's server connections predate the database's new default";
    const DatabaseSettings settings = demo();
    scalar(settings,
           QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = on").arg(m_name));
    SqlBusinessService s(ServiceCatalogue::parse(kSession), settings);
    expectBounded(s, true);
    EXPECT_NE(failureOf(s, "Honest").find("数据库不允许写入"), std::string::npos);
    EXPECT_EQ(scalar(settings, "SELECT vc_value FROM sys_params").toString(), QStringLiteral("5"));
}

// A pooler entry without a pool for writes refuses the session's startup options: the service
// connects without them and reads begin their own transactions.
TEST_F(PostgresSessionDefaults, APoolerThatRefusesStartupOptionsIsConnectedWithout) {
    if (!TestPgServer::get().pooled())
        GTEST_SKIP() << "only behind the pooler";
    DatabaseSettings settings = demo();
    settings.writeDatabase.clear();
    SqlBusinessService s(ServiceCatalogue::parse(kSession), settings);
    expectBounded(s, false);
    std::string reply, error;
    ASSERT_GE(s.call("Honest", "<Param/>", reply, error), 0) << error;
    expectBounded(s, false);
}

}  // namespace
