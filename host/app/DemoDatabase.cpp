#include "host/app/DemoDatabase.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include "host/service/DemoData.h"
#include "host/service/LocalFileName.h"
#include "host/service/SchemaMigrations.h"
#include "host/service/SqlErrorText.h"
#include "host/service/SqliteFile.h"
#include "platform/data/Exceptions.h"

QString DefaultDemoDatabasePath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QStringLiteral("demo.sqlite"));
}

HostDatabase PrepareHostDatabase(const QString &requested, std::int32_t businessDay,
                                 int accountSets, bool upgradeSchema) {
    HostDatabase database;
    database.isDefault = requested.isEmpty();
    database.path =
        absoluteLocalFileName(database.isDefault ? DefaultDemoDatabasePath() : requested);
    if (localFileExists(database.path)) {
        if (accountSets >= 0)
            throw Exception("文件已存在：" + database.path.toStdString() +
                            "（--demo-accounts 只新建演示数据库）");
        DatabaseSettings settings;
        settings.database = database.path;
        if (database.isDefault || upgradeSchema) {
            const SchemaUpgrade upgrade = upgradeServiceSchema(settings);
            if (upgrade.migrations > 0)
                database.upgradedFrom = upgrade.found.version;
        } else
            checkServiceSchema(settings, false);
        return database;
    }
    const QString folder = localFolderOf(database.path);
    if (database.isDefault) {
        if (!QDir().mkpath(folder))
            throw Exception("无法创建文件夹：" + folder.toStdString());
    } else if (!isLocalFolder(folder)) {
        // A mistyped folder would otherwise look like an empty start.
        throw Exception("文件夹不存在：" + folder.toStdString());
    }
    createDemoDatabase(database.path, HostDemoOptions(accountSets, businessDay));
    database.created = true;
    return database;
}

DemoDataOptions HostDemoOptions(int accountSets, std::int32_t businessDay) {
    DemoDataOptions options;
    options.businessDate = businessDay;
    if (accountSets >= 0)
        options.accountSets = accountSets;
    return options;
}

bool EnsureDemoBusinessDay(const HostDatabase &database, std::int32_t businessDay) {
    if (!database.isDefault && !database.created)
        return false;
    bool hasDay = false;
    {
        SqliteFile file(database.path, false);
        QSqlQuery query(file.db());
        query.prepare(QStringLiteral("SELECT COUNT(*) FROM account_stages WHERE l_ywrq = ?"));
        query.addBindValue(businessDay);
        if (!query.exec() || !query.next())
            throw Exception("无法读取演示数据库：" + describeSqlError(query.lastError()));
        hasDay = query.value(0).toLongLong() > 0;
    }
    if (hasDay)
        return false;
    addDemoBusinessDate(database.path, businessDay);
    return true;
}
