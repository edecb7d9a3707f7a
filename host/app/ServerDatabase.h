#pragma once

// The host on a database of a PostgreSQL server (--db postgresql://...).

#include <QString>
#include <cstdint>

#include "host/service/ServiceConnections.h"

struct ServerDatabase {
    DatabaseSettings settings;
    bool created = false;  // schema and demo data made by this run
    int upgradedFrom = 0;  // the schema version this run upgraded it from; 0: not upgraded
};

// The settings of `url`, the server reached once so that a failure is told before the window
// opens. With `createDemo` the database gets the schema and the demo data of `businessDay`
// (`accountSets` of them; it must hold no service tables yet); with `upgradeSchema` one of an
// earlier schema version is upgraded (as the owner of its tables). Otherwise it is shown as it
// is, and refused when it is newer than this program. Raises Exception.
ServerDatabase PrepareServerDatabase(const QString &url, bool createDemo, int accountSets,
                                     std::int32_t businessDay, bool upgradeSchema = false);
