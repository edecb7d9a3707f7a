/*
 * Installs the account-set rules by running the driver's statement list in order through
 * ServiceDatabase::exec, either whole for a new database or, on PostgreSQL, just the audit part.
 */
#include "host/service/AccountSetRules.h"

#include <QSqlQuery>
#include <QVariant>

#include "host/service/ServiceDatabase.h"
#include "platform/data/Exceptions.h"

void createAccountSetRules(ServiceDatabase &database) {
    if (database.kind() == DatabaseKind::Postgres) {
        // Looked up first because the grants at the end of the PostgreSQL list name this role and
        // would fail without it.
        QSqlQuery q(database.db());
        q.prepare(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"));
        q.addBindValue(QString::fromLatin1(kDesktopRole));
        if (!q.exec() || !q.next())
            throw Exception(std::string("服务器上没有桌面用户的角色组 ") + kDesktopRole +
                            "：请先创建它，再把每个桌面用户的登录角色加入其中");
    }
    const bool sqlite = database.kind() == DatabaseKind::Sqlite;
    for (const std::string &sql : sqlite ? sqliteAccountSetRules() : postgresAccountSetRules())
        database.exec(QString::fromStdString(sql));
}

void auditChangesPerStatement(ServiceDatabase &database) {
    if (database.kind() != DatabaseKind::Postgres)
        return;  // SQLite has row triggers only
    // A database that only its shape says is of version 5 may have the trigger already.
    database.exec(QStringLiteral("SET LOCAL client_min_messages = warning"));
    // The list creates this trigger with a plain CREATE TRIGGER, which fails if the name is taken;
    // its column and functions tolerate being there already.
    database.exec(QStringLiteral("DROP TRIGGER IF EXISTS tr_account_sets_audit ON account_sets"));
    for (const std::string &sql : postgresAuditPerStatement())
        database.exec(QString::fromStdString(sql));
}
