/*
 * Prepares the database of a session and puts the business service on it. The form of
 * options.database decides between a server and a file; both ways yield connection settings and a
 * display text built in the same order: kind, location, upgrade note, read-only mark.
 * BusinessServiceScope takes such settings and keeps a service registered for as long as it lives.
 */
#include "host/app/SessionDatabase.h"

#include <QCoreApplication>

#include "host/app/ServerDatabase.h"
#include "host/service/DatabaseConnection.h"
#include "host/service/DatabaseUrl.h"
#include "host/service/SchemaVersion.h"
#include "host/service/ServerWriteAccess.h"
#include "host/service/SqlBusinessService.h"
#include "hostapi/core/InstallPaths.h"
#include "hostapi/keloLib.h"

namespace {

// Appended to what is shown, so whoever asked for an upgrade sees that it ran.
QString upgradeNote(int upgradedFrom) {
    if (upgradedFrom == 0)
        return {};
    // Each arg() fills the lowest marker still open, so the old version has to come first: 3 goes
    // into %1, the current schema version into %2.
    return QCoreApplication::translate("SessionDatabase", "（已从版本 %1 升级到 %2）")
        .arg(upgradedFrom)
        .arg(kServiceSchemaVersion);
}

SessionDatabase prepareServer(const HostOptions &options, std::int32_t businessDay) {
    const ServerDatabase database =
        PrepareServerDatabase(options.database, options.createDemo, options.demoAccounts,
                              businessDay, options.upgradeSchema);
    SessionDatabase session;
    session.settings = database.settings;
    session.text =
        QCoreApplication::translate("SessionDatabase", "%1：%2")
            .arg(database.created
                     ? QCoreApplication::translate("SessionDatabase", "新建演示数据的数据库服务器")
                     : QCoreApplication::translate("SessionDatabase", "数据库服务器"),
                 describeDatabase(session.settings)) +
        upgradeNote(database.upgradedFrom);
    // Told before any write is tried, as for a file.
    if (!serverAllowsWrites(session.settings))
        session.text += QStringLiteral("（只读）");
    // The file member stays empty for a server, which tells it apart from a database file.
    return session;
}

SessionDatabase prepareFile(const HostOptions &options, std::int32_t businessDay) {
    // The database answers the date only once it exists; a new one is made for the local date,
    // which is the database's too.
    const HostDatabase database = PrepareHostDatabase(options.database, businessDay,
                                                      options.demoAccounts, options.upgradeSchema);
    SessionDatabase session;
    // The path comes from the prepared database, not from the option, so settings, text and file
    // name the same one.
    session.settings.database = database.path;
    // Creation is tested before isDefault, so a default database made by this run is announced as
    // new.
    const QString kind =
        database.created ? QCoreApplication::translate("SessionDatabase", "新建的演示数据库")
        : database.isDefault ? QCoreApplication::translate("SessionDatabase", "演示数据库")
                             : QCoreApplication::translate("SessionDatabase", "数据库");
    session.text =
        QCoreApplication::translate("SessionDatabase", "%1：%2").arg(kind, database.path) +
        upgradeNote(database.upgradedFrom);
    // Told before any write is tried: clearing an exception would be refused.
    if (!IsWritableDatabaseFile(database.path))
        session.text += QCoreApplication::translate("SessionDatabase", "（只读）");
    session.file = database;
    return session;
}

}  // namespace

SessionDatabase prepareSessionDatabase(const HostOptions &options, std::int32_t businessDay) {
    return isDatabaseUrl(options.database) ? prepareServer(options, businessDay)
                                           : prepareFile(options, businessDay);
}

BusinessServiceScope::BusinessServiceScope(const DatabaseSettings &settings) {
    const std::string cataloguePath = InstallFile(InstallKind::Data, kCatalogueFileName);
    // If reading the catalogue or building the service throws, nothing has been registered yet,
    // and no destructor needs to run for this scope.
    m_service =
        std::make_unique<SqlBusinessService>(ServiceCatalogue::loadFile(cataloguePath), settings);
    SetBusinessService(m_service.get());
}

BusinessServiceScope::~BusinessServiceScope() {
    // This body runs before m_service is destroyed, so the registered pointer never outlives its
    // object. The registration is cleared, not restored: after a nested scope ends, the outer
    // one's service is no longer registered.
    SetBusinessService(nullptr);
}
