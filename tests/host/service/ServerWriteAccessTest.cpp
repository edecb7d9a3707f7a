#include <gtest/gtest.h>
#include <QSqlQuery>

#include "ServiceFixture.h"
#include "host/service/AccountSetRules.h"
#include "host/service/ServerWriteAccess.h"

// The host says "只读" before any write is tried: a role without the right to clear an
// exception, a read-only session and a standby are told apart from a desktop that may write.
class PostgresWriteAccess : public PostgresDatabaseFixture {};

TEST_F(PostgresWriteAccess, ARoleOrSessionThatMayNotWriteIsToldBeforeAnyWrite) {
    m_name = TestPgServer::createDatabase(QStringLiteral("qvwrite"));
    const TestPgServer &server = TestPgServer::get();
    const DatabaseSettings owner = server.settings(m_name);
    DemoDataOptions options;
    options.accountSets = 10;
    options.businessDate = kDate;
    createDemoDatabase(owner, options);
    const DatabaseSettings desktop = server.settings(m_name, server.desktops.value(0));
    DatabaseSettings readOnlySession = desktop;
    readOnlySession.options = QStringLiteral("options='-c default_transaction_read_only=on'");

    EXPECT_TRUE(serverAllowsWrites(owner));
    EXPECT_TRUE(serverAllowsWrites(desktop));
    // A session's own settings do not pass a transaction pooler, whose server connections
    // serve every client: there a read-only session is the pooler entry's to make.
    if (!server.pooled()) {
        EXPECT_FALSE(serverAllowsWrites(readOnlySession));
    }

    scalar(owner, QStringLiteral("REVOKE UPDATE (l_resolved) ON account_exceptions FROM %1")
                      .arg(QString::fromLatin1(kDesktopRole)));
    EXPECT_FALSE(serverAllowsWrites(desktop)) << "a desktop role without the right to clear";
    EXPECT_TRUE(serverAllowsWrites(owner));
}
