#include "host/list/ListDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <cmath>

#include "host/service/AccountSetRules.h"
#include "host/service/DatabaseConnection.h"
#include "host/service/DatabaseUrl.h"
#include "host/service/DemoData.h"
#include "host/service/ServiceDatabase.h"
#include "host/service/ServiceSchema.h"
#include "platform/data/Exceptions.h"
#include "platform/data/OleDate.h"

namespace {

// Where qvhost keeps its demo database, so both programs show the same one.
QString sharedDemoPath() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("qvhost/demo.sqlite"));
}

// The verification columns account_sets lacks, and the audit table when the rules are missing.
QStringList missingReviewParts(const DatabaseSettings &settings) {
    ServiceDatabase database(settings, false);
    const QSqlRecord columns = database.db().record(QStringLiteral("account_sets"));
    if (columns.isEmpty())
        throw Exception("数据库 " + describeDatabase(settings).toStdString() +
                        " 没有账套表 account_sets");
    QStringList missing;
    for (const SchemaColumn &column : accountSetReviewColumns()) {
        if (columns.indexOf(QString::fromStdString(column.name)) < 0)
            missing << QString::fromStdString(column.name);
    }
    if (database.db().record(QStringLiteral("account_set_audit")).isEmpty())
        missing << QStringLiteral("account_set_audit");
    return missing;
}

// A demo database of an earlier version: the columns, users in their canonical form and the
// rules, all in one transaction.
void upgradeDemoDatabase(const DatabaseSettings &settings, const QStringList &missing) {
    ServiceDatabase database(settings, false);
    database.begin();
    try {
        for (const SchemaColumn &column : accountSetReviewColumns()) {
            if (missing.contains(QString::fromStdString(column.name)))
                database.exec(QString::fromStdString("ALTER TABLE account_sets ADD COLUMN " +
                                                     column.name + " " + column.definition));
        }
        if (missing.contains(QStringLiteral("account_set_audit"))) {
            database.exec(
                QStringLiteral("UPDATE account_sets SET VC_LLR = lower(trim(VC_LLR)), VC_FHR = "
                               "lower(trim(VC_FHR)), vc_prev_llr = lower(trim(vc_prev_llr))"));
            createAccountSetRules(database);
        }
        database.commit();
    } catch (...) {
        database.db().rollback();
        throw;
    }
}

// A server's database is the office's: shown as it is, never altered.
ListDatabase prepareServerDatabase(const QString &url) {
    ListDatabase database;
    database.settings = parseDatabaseUrl(url);
    database.path = describeDatabase(database.settings);
    const QStringList missing = missingReviewParts(database.settings);
    if (!missing.isEmpty())
        throw Exception("数据库 " + database.path.toStdString() + " 缺少复核所需的字段或表（" +
                        missing.join(QStringLiteral("、")).toStdString() + "）");
    return database;
}

}  // namespace

ListDatabase PrepareListDatabase(const QString &requested) {
    if (isDatabaseUrl(requested))
        return prepareServerDatabase(requested);
    ListDatabase database;
    database.own = requested.isEmpty();
    database.path = QFileInfo(database.own ? sharedDemoPath() : requested).absoluteFilePath();
    if (!QFileInfo::exists(database.path)) {
        if (!QDir().mkpath(QFileInfo(database.path).absolutePath()))
            throw Exception("无法创建文件夹：" +
                            QFileInfo(database.path).absolutePath().toStdString());
        DemoDataOptions options;
        options.businessDate = static_cast<std::int32_t>(std::trunc(oleDateNow()));
        createDemoDatabase(database.path, options);
        database.own = true;
        database.settings.database = database.path;
        return database;
    }
    database.settings.database = database.path;
    const QStringList missing = missingReviewParts(database.settings);
    if (missing.isEmpty())
        return database;
    if (!database.own)
        throw Exception("数据库 " + database.path.toStdString() + " 缺少复核所需的字段或表（" +
                        missing.join(QStringLiteral("、")).toStdString() +
                        "）；qvlist 只在 qvhost 的演示数据库上补充这些字段");
    upgradeDemoDatabase(database.settings, missing);
    return database;
}
