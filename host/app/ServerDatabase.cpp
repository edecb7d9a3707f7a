/*
 * Parses a database URL into settings and readies the schema in one of three ways: create it with
 * demo data, upgrade it, or only check it. Creation wins when both flags are set, so upgradeSchema
 * then has no effect.
 */
#include "host/app/ServerDatabase.h"

#include "host/app/DemoDatabase.h"
#include "host/service/DatabaseUrl.h"
#include "host/service/DemoData.h"
#include "host/service/SchemaMigrations.h"

ServerDatabase PrepareServerDatabase(const QString &url, bool createDemo, int accountSets,
                                     std::int32_t businessDay, bool upgradeSchema) {
    ServerDatabase database;
    database.settings = parseDatabaseUrl(url);
    if (createDemo) {
        CreateDemoDatabaseShowingProgress(database.settings,
                                          HostDemoOptions(accountSets, businessDay));
        database.created = true;
    } else if (upgradeSchema) {
        const SchemaUpgrade upgrade = upgradeServiceSchema(database.settings);
        // Without a migration upgradedFrom keeps its 0, and no upgrade is announced.
        if (upgrade.migrations > 0)
            database.upgradedFrom = upgrade.found.version;
    } else {
        checkServiceSchema(database.settings, false);
    }
    return database;
}
