/*
 * Finds out which schema version a database holds and records a new one. readSchemaVersion trusts
 * the schema_version table when it exists and otherwise infers the version from the tables and
 * columns present. recordSchemaVersion creates that table on first use, after which the shape is
 * no longer consulted.
 */
#include "host/service/SchemaVersion.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "host/service/AccountSetRules.h"
#include "host/service/ServiceDatabase.h"
#include "host/service/ServiceSchema.h"
#include "host/service/SqlErrorText.h"
#include "platform/data/Exceptions.h"

namespace {

const QString kTable = QStringLiteral("schema_version");

// Looks at the first `count` columns only, or at the whole list when it is shorter.
bool hasColumns(const QSqlRecord &record, const std::vector<SchemaColumn> &columns,
                std::size_t count) {
    for (std::size_t i = 0; i < count && i < columns.size(); ++i) {
        if (record.indexOf(QString::fromStdString(columns[i].name)) < 0)
            return false;
    }
    return true;
}

// Tests from the oldest shape to the newest and stops at the first missing piece. With all review
// columns and account_set_audit but no account_set_versions the answer is 3. It never exceeds 4,
// so an unrecorded database of that shape still goes through migrations 5 and 6.
int versionOfShape(ServiceDatabase &database) {
    const QSqlRecord accountSets = database.db().record(QStringLiteral("account_sets"));
    if (accountSets.isEmpty())
        return 0;
    const std::vector<SchemaColumn> &columns = accountSetReviewColumns();
    if (!hasColumns(accountSets, columns, kReviewColumnsOfVersion2))
        return 1;
    if (!hasColumns(accountSets, columns, columns.size()) ||
        database.db().record(QStringLiteral("account_set_audit")).isEmpty())
        return 2;
    return database.db().record(QStringLiteral("account_set_versions")).isEmpty() ? 3 : 4;
}

}  // namespace

SchemaVersion readSchemaVersion(ServiceDatabase &database) {
    SchemaVersion found;
    if (database.db().record(kTable).isEmpty()) {
        found.version = versionOfShape(database);
        return found;
    }
    QSqlQuery q(database.db());
    if (!q.exec(QStringLiteral("SELECT l_version FROM schema_version")))
        throw Exception("无法读取数据库版本：" +
                        describeSqlError(q.lastError(), database.driver()));
    bool ok = q.next();
    // `ok` is reused: false for an empty table, then overwritten by whether the value converts to
    // an integer.
    const int version = ok ? q.value(0).toInt(&ok) : 0;
    // The second next() must fail, since another row would make the version ambiguous.
    if (!ok || version < 1 || q.next())
        throw Exception("数据库的版本表 schema_version 应只有一行正整数版本号");
    found.version = version;
    found.recorded = true;
    return found;
}

void recordSchemaVersion(ServiceDatabase &database, int version) {
    if (database.db().record(kTable).isEmpty()) {
        database.exec(QStringLiteral("CREATE TABLE schema_version (l_version INTEGER NOT NULL)"));
        // The row starts at 0 so that the UPDATE below serves new and existing tables alike.
        // readSchemaVersion refuses a 0, hence the need for one transaction around both
        // statements.
        database.exec(QStringLiteral("INSERT INTO schema_version (l_version) VALUES (0)"));
        if (database.kind() == DatabaseKind::Postgres)
            database.exec(QStringLiteral("GRANT SELECT ON schema_version TO %1")
                              .arg(QString::fromLatin1(kDesktopRole)));
    }
    database.exec(QStringLiteral("UPDATE schema_version SET l_version = %1").arg(version));
}

std::string newerSchemaRefusal(const SchemaVersion &found) {
    if (found.version <= kServiceSchemaVersion)
        return {};
    return "数据库版本 " + std::to_string(found.version) + " 高于本程序支持的版本 " +
           std::to_string(kServiceSchemaVersion) + "，请升级程序";
}
