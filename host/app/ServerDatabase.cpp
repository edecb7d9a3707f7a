#include "host/app/ServerDatabase.h"

#include "host/app/DemoDatabase.h"
#include "host/service/DatabaseUrl.h"
#include "host/service/DemoData.h"
#include "host/service/ServiceDatabase.h"

ServerDatabase PrepareServerDatabase(const QString &url, bool createDemo, int accountSets,
                                     std::int32_t businessDay) {
    ServerDatabase database;
    database.settings = parseDatabaseUrl(url);
    if (createDemo) {
        CreateDemoDatabaseShowingProgress(database.settings,
                                          HostDemoOptions(accountSets, businessDay));
        database.created = true;
    } else {
        ServiceDatabase probe(database.settings, false);
    }
    return database;
}
