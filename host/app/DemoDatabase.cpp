/*
 * Settles which SQLite file the host works on and has it ready before use. An existing file is
 * either upgraded or only checked against the schema, while a missing one is generated as a demo
 * database behind a wait form. The HostDatabase that comes back records which of these happened,
 * and EnsureDemoBusinessDay reads its flags later to decide whether it may add a day's data, so it
 * has to run after PrepareHostDatabase.
 */
#include "host/app/DemoDatabase.h"

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include "host/service/DemoData.h"
#include "host/service/LocalFileName.h"
#include "host/service/SchemaMigrations.h"
#include "host/service/SqlErrorText.h"
#include "host/service/SqliteFile.h"
#include "hostapi/keloLib.h"
#include "platform/data/Exceptions.h"

// A file that does not exist gives false too, since access fails on it.
bool IsWritableDatabaseFile(const QString &path) {
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(localFolderOf(path));
    return ::access(file.constData(), W_OK) == 0 && ::access(folder.constData(), W_OK) == 0;
}

QString DefaultDemoDatabasePath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QStringLiteral("demo.sqlite"));
}

HostDatabase PrepareHostDatabase(const QString &requested, std::int32_t businessDay,
                                 int accountSets, bool upgradeSchema) {
    HostDatabase database;
    // Only an empty request counts as the default. Naming the default file by its full path leaves
    // this false, so an older schema there is upgraded only when upgradeSchema is set.
    database.isDefault = requested.isEmpty();
    database.path =
        absoluteLocalFileName(database.isDefault ? DefaultDemoDatabasePath() : requested);
    if (localFileExists(database.path)) {
        // Zero is a count as well: 0 is refused for an existing file, and only a negative value
        // means that none was given.
        if (accountSets >= 0)
            throw Exception("文件已存在：" + database.path.toStdString() +
                            "（--demo-accounts 只新建演示数据库）");
        DatabaseSettings settings;
        settings.database = database.path;
        if (database.isDefault || upgradeSchema) {
            const SchemaUpgrade upgrade = upgradeServiceSchema(settings);
            // When no migration ran, upgradedFrom stays 0, which callers read as not upgraded.
            if (upgrade.migrations > 0)
                database.upgradedFrom = upgrade.found.version;
        } else
            checkServiceSchema(settings, false);
        return database;
    }
    const QString folder = localFolderOf(database.path);
    // Only the default folder is created on demand; a requested path must lie in a folder that is
    // already there.
    if (database.isDefault) {
        if (!QDir().mkpath(folder))
            throw Exception("无法创建文件夹：" + folder.toStdString());
    } else if (!isLocalFolder(folder)) {
        // A mistyped folder would otherwise look like an empty start.
        throw Exception("文件夹不存在：" + folder.toStdString());
    }
    DatabaseSettings settings;
    settings.database = database.path;
    CreateDemoDatabaseShowingProgress(settings, HostDemoOptions(accountSets, businessDay));
    database.created = true;
    return database;
}

void CreateDemoDatabaseShowingProgress(const DatabaseSettings &settings,
                                       const DemoDataOptions &options) {
    // Declared before the form is shown, so its destructor closes the form on every way out,
    // including an exception from createDemoDatabase.
    struct WaitFormClose {
        ~WaitFormClose() { CloseWaitForm(); }
    } close;
    ShowWaitForm(
        QStringLiteral("正在生成演示数据库（%1 个账套）…").arg(options.accountSets).toStdString());
    createDemoDatabase(settings, options, [](std::int64_t done, std::int64_t total) {
        SetWaitFormProgress(done, total);
    });
}

DemoDataOptions HostDemoOptions(int accountSets, std::int32_t businessDay) {
    DemoDataOptions options;
    options.businessDate = businessDay;
    // A negative count keeps the default that DemoDataOptions starts with, while 0 is passed on as
    // given.
    if (accountSets >= 0)
        options.accountSets = accountSets;
    return options;
}

bool EnsureDemoBusinessDay(const HostDatabase &database, std::int32_t businessDay) {
    // A database made by this run passes as well, even at a requested path; an existing file the
    // user named never gets past this line.
    if (!database.isDefault && !database.created)
        return false;
    bool hasDay = false;
    {
        SqliteFile file(database.path, false);
        QSqlQuery query(file.db());
        query.prepare(QStringLiteral("SELECT COUNT(*) FROM account_stages WHERE l_ywrq = ?"));
        query.addBindValue(businessDay);
        // COUNT(*) yields one row even for an empty table, so a missing row is a failure and not a
        // day without data.
        if (!query.exec() || !query.next())
            throw Exception("无法读取演示数据库：" + describeSqlError(query.lastError()));
        hasDay = query.value(0).toLongLong() > 0;
    }
    // The block above has ended the query and its SqliteFile by now, so this function no longer
    // holds the file when addDemoBusinessDate works on the same path.
    if (hasDay)
        return false;
    addDemoBusinessDate(database.path, businessDay);
    return true;
}
