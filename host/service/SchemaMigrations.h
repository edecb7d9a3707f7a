#pragma once

// Bringing a database made by an earlier version of the service up to this one's schema
// (SchemaVersion.h), and the check a program makes before it shows a database it may not change.

#include "host/service/SchemaVersion.h"
#include "host/service/ServiceConnections.h"

struct SchemaUpgrade {
    SchemaVersion found;  // before the upgrade
    int migrations = 0;   // run and committed
};

// Runs the migrations from the database's version to kServiceSchemaVersion in order, each
// together with its version in one transaction; a database of the current shape that does not
// record its version yet gets the record. A migration that fails is rolled back (the ones before
// it stay committed, with their version) and raises Exception, as does a database newer than
// this program or without the service's tables. On PostgreSQL it needs the owner of the tables.
SchemaUpgrade upgradeServiceSchema(const DatabaseSettings &settings);

// Changes nothing. Refuses (raises Exception) a database newer than this program, and with
// `needCurrent` also one without the service's tables or older than this program, saying how to
// upgrade it. Returns the version found.
SchemaVersion checkServiceSchema(const DatabaseSettings &settings, bool needCurrent);
