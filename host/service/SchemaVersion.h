#pragma once

// Which version of the service's schema a database holds. It is kept in the one-row table
// schema_version (l_version) on both drivers; a database made before that table existed is
// known by its shape:
//
//   1  account_sets without the verification columns
//   2  the verification columns, without the rules of AccountSetRules.h
//   3  the rules: l_version, vc_action, vc_actor, the audit table and the triggers
//   4  the version tables and triggers of ChangeTracking.h (refresh by change)
//   5  on PostgreSQL those triggers per statement instead of per row (SQLite: unchanged)
//   6  on PostgreSQL the audit written per statement, account_sets.vc_last_action (SQLite:
//      unchanged)

#include <string>

class ServiceDatabase;

inline constexpr int kServiceSchemaVersion = 6;

struct SchemaVersion {
    int version = 0;        // 0: no account_sets table, not a service database
    bool recorded = false;  // read from schema_version rather than from the shape
};

// Raises Exception when schema_version exists but cannot be read as one version.
SchemaVersion readSchemaVersion(ServiceDatabase &database);

// Writes `version` in the caller's transaction, creating the table when it is missing (on
// PostgreSQL readable by the desktops' group role, which must exist).
void recordSchemaVersion(ServiceDatabase &database, int version);

// The Chinese refusal of a database newer than this program; empty when it is not newer.
std::string newerSchemaRefusal(const SchemaVersion &found);
