#include "host/list/ListDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <cmath>

#include "host/service/DatabaseConnection.h"
#include "host/service/DatabaseUrl.h"
#include "host/service/DemoData.h"
#include "host/service/ServiceDatabase.h"
#include "host/service/ServiceSchema.h"
#include "host/service/SqliteFile.h"
#include "platform/data/Exceptions.h"
#include "platform/data/OleDate.h"

namespace {

// Where qvhost keeps its demo database, so both programs show the same one.
QString sharedDemoPath() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("qvhost/demo.sqlite"));
}

QStringList missingReviewColumns(const DatabaseSettings &settings) {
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
    return missing;
}

void addReviewColumns(const QString &path, const QStringList &missing) {
    SqliteFile file(path, false);
    if (!file.db().transaction())
        throw Exception("无法开始事务：" + path.toStdString());
    for (const SchemaColumn &column : accountSetReviewColumns()) {
        if (missing.contains(QString::fromStdString(column.name)))
            file.exec(QString::fromStdString("ALTER TABLE account_sets ADD COLUMN " + column.name +
                                             " " + column.definition));
    }
    if (!file.db().commit())
        throw Exception("无法提交事务：" + path.toStdString());
}

// A server's database is the office's: shown as it is, never altered.
ListDatabase prepareServerDatabase(const QString &url) {
    ListDatabase database;
    database.settings = parseDatabaseUrl(url);
    database.path = describeDatabase(database.settings);
    const QStringList missing = missingReviewColumns(database.settings);
    if (!missing.isEmpty())
        throw Exception("数据库 " + database.path.toStdString() + " 的账套表缺少复核字段（" +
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
    const QStringList missing = missingReviewColumns(database.settings);
    if (missing.isEmpty())
        return database;
    if (!database.own)
        throw Exception("数据库 " + database.path.toStdString() + " 的账套表缺少复核字段（" +
                        missing.join(QStringLiteral("、")).toStdString() +
                        "）；qvlist 只在 qvhost 的演示数据库上补充这些字段");
    addReviewColumns(database.path, missing);
    return database;
}
