#include "host/list/ListDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cmath>

#include "host/service/DatabaseConnection.h"
#include "host/service/DatabaseUrl.h"
#include "host/service/DemoData.h"
#include "host/service/SchemaMigrations.h"
#include "platform/data/Exceptions.h"
#include "platform/data/OleDate.h"

namespace {

// Where qvhost keeps its demo database, so both programs show the same one.
QString sharedDemoPath() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("qvhost/demo.sqlite"));
}

// A server's database is the office's: shown as it is, never altered here.
ListDatabase prepareServerDatabase(const QString &url) {
    ListDatabase database;
    database.settings = parseDatabaseUrl(url);
    database.path = describeDatabase(database.settings);
    checkServiceSchema(database.settings, true);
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
    // The demo database is the user's own: one an earlier version made is brought up to date.
    if (database.own)
        upgradeServiceSchema(database.settings);
    else
        checkServiceSchema(database.settings, true);
    return database;
}
