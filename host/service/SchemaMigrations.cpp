/*
 * Brings a service database up to the current schema, or only checks its version.
 * upgradeServiceSchema reads the version found, refuses databases it cannot handle, then walks
 * kMigrations and runs each step above that version in its own transaction together with the new
 * version number. An interrupted upgrade can thus be resumed from the last committed step.
 * checkServiceSchema shares the same refusals but writes nothing.
 */
#include "host/service/SchemaMigrations.h"

#include <QSqlRecord>

#include "host/service/AccountSetRules.h"
#include "host/service/ChangeTracking.h"
#include "host/service/DatabaseConnection.h"
#include "host/service/ServiceDatabase.h"
#include "host/service/ServiceSchema.h"
#include "platform/data/Exceptions.h"

namespace {

// Adds the columns of [first, last) that account_sets lacks.
void addReviewColumns(ServiceDatabase &database, std::size_t first, std::size_t last) {
    // Read once before the loop; a column that is already there is skipped, so a partly extended
    // table does not fail on a duplicate column.
    const QSqlRecord accountSets = database.db().record(QStringLiteral("account_sets"));
    const std::vector<SchemaColumn> &columns = accountSetReviewColumns();
    for (std::size_t i = first; i < last; ++i) {
        if (accountSets.indexOf(QString::fromStdString(columns[i].name)) < 0)
            database.exec(QString::fromStdString("ALTER TABLE account_sets ADD COLUMN " +
                                                 columns[i].name + " " + columns[i].definition));
    }
}

void addVerificationColumns(ServiceDatabase &database) {
    addReviewColumns(database, 0, kReviewColumnsOfVersion2);
}

// The rules compare users lower-case and trimmed: earlier rows are stored so first.
void addAccountSetRules(ServiceDatabase &database) {
    // Starts where version 2 stopped and runs to the end of the shared list, so a column appended
    // to that list is also added by this step.
    addReviewColumns(database, kReviewColumnsOfVersion2, accountSetReviewColumns().size());
    database.exec(
        QStringLiteral("UPDATE account_sets SET VC_LLR = lower(trim(VC_LLR)), VC_FHR = "
                       "lower(trim(VC_FHR)), vc_prev_llr = lower(trim(vc_prev_llr))"));
    createAccountSetRules(database);
}

struct Migration {
    int to;
    void (*run)(ServiceDatabase &);
};

// In order; the last one reaches kServiceSchemaVersion.
constexpr Migration kMigrations[] = {
    {2, addVerificationColumns},    {3, addAccountSetRules},       {4, createChangeTracking},
    {5, recordChangesPerStatement}, {6, auditChangesPerStatement},
};
// Raising kServiceSchemaVersion without adding a migration stops the build here. The ascending
// order of the entries is not checked and must be kept by hand, as the upgrade loop relies on it.
static_assert(kMigrations[std::size(kMigrations) - 1].to == kServiceSchemaVersion);

void runInTransaction(ServiceDatabase &database, const SchemaVersion &from, int to,
                      void (*run)(ServiceDatabase &)) {
    // Outside the try block: when the transaction cannot be started there is nothing to roll back.
    database.begin();
    try {
        if (run)
            run(database);
        // Recorded in the same transaction as the change itself, so the stored version never runs
        // ahead of the schema or lags behind it.
        recordSchemaVersion(database, to);
        database.commit();
    } catch (const std::exception &e) {
        database.db().rollback();
        throw Exception("数据库从版本 " + std::to_string(from.version) + " 升级到 " +
                        std::to_string(to) + " 失败，此步未作任何更改：" + e.what());
    }
}

void refuseNotService(const SchemaVersion &found, const DatabaseSettings &settings) {
    if (found.version == 0)
        throw Exception("数据库 " + describeDatabase(settings).toStdString() +
                        " 没有账套表 account_sets");
}

}  // namespace

SchemaUpgrade upgradeServiceSchema(const DatabaseSettings &settings) {
    ServiceDatabase database(settings, false);
    SchemaUpgrade upgrade;
    upgrade.found = readSchemaVersion(database);
    // Has to precede the loop: version 0 is below every migration, so all of them would otherwise
    // be tried on a database without account_sets.
    refuseNotService(upgrade.found, settings);
    const std::string newer = newerSchemaRefusal(upgrade.found);
    if (!newer.empty())
        throw Exception(newer);
    SchemaVersion at = upgrade.found;
    for (const Migration &migration : kMigrations) {
        // A database found at 3 skips the entries for 2 and 3, runs 4, 5 and 6, and reports three
        // migrations.
        if (migration.to <= at.version)
            continue;
        runInTransaction(database, at, migration.to, migration.run);
        // Advanced only after the commit, so a later failure names the version the database really
        // holds.
        at = {migration.to, true};
        ++upgrade.migrations;
    }
    if (!at.recorded)
        runInTransaction(database, at, at.version, nullptr);
    return upgrade;
}

SchemaVersion checkServiceSchema(const DatabaseSettings &settings, bool needCurrent) {
    ServiceDatabase database(settings, false);
    const SchemaVersion found = readSchemaVersion(database);
    const std::string newer = newerSchemaRefusal(found);
    if (!newer.empty())
        throw Exception(newer);
    // Without needCurrent an older database, or one of version 0, is returned rather than refused;
    // the caller has to look at the version itself.
    if (!needCurrent)
        return found;
    refuseNotService(found, settings);
    if (found.version < kServiceSchemaVersion)
        throw Exception("数据库 " + describeDatabase(settings).toStdString() + " 的版本 " +
                        std::to_string(found.version) + " 低于本程序所需的版本 " +
                        std::to_string(kServiceSchemaVersion) +
                        "：请备份后用 qvhost --db 同一数据库 --upgrade-schema 升级"
                        "（PostgreSQL 上以表的所有者角色运行）");
    return found;
}
