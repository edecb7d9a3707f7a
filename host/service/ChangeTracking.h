#pragma once

// What lets a read method's answer be refreshed by change (ChangeCache.h). Each table the read
// methods show has a version table beside it, one row per key of the table, written only by
// triggers when a shown column changes, and kept when the row is deleted (l_deleted 1):
//
//   account_set_versions    l_ztbh               account_sets (vc_name, fzr, state, VC_LLR,
//                                                VC_FHR, l_version)
//   account_stage_versions  l_ywrq, l_ztbh       account_stages (l_type)
//   person_versions         fzr                  persons_in_charge (vc_name)
//   account_exception_      l_id, and the row's  account_exceptions (every column)
//     versions              l_ywrq, l_ztbh
//
// and account_moves (l_rowver, fzr), appended when an account set comes to a person, leaves one
// or is deleted: what counts a person's account sets (the chart) knows whom to count again.
//
// l_rowver is indexed. On PostgreSQL it is the id of the writing transaction
// (pg_current_xact_id): every transaction a snapshot does not see has an id of at least that
// snapshot's xmin, so "l_rowver >= xmin of the last snapshot" finds every change the last
// answer missed, however the writers' commits were ordered. On SQLite, which has one writer
// at a time, it is a counter (row_version_counter) raised by each change; a snapshot's horizon
// is the counter plus one. The desktops may only read these tables: the triggers write them
// with the owner's rights. On PostgreSQL the triggers run once per statement over its
// transition tables, on SQLite (which has row triggers only) once per row.

#include <string>
#include <vector>

#include "host/service/DatabaseKind.h"

class ServiceDatabase;

const std::vector<std::string> &sqliteChangeTracking();
const std::vector<std::string> &postgresChangeTracking();
// The functions and statement triggers of PostgreSQL, replacing those of an earlier version.
const std::vector<std::string> &postgresVersionTriggers();

// Creates the version tables and triggers in the caller's transaction, after the tables they
// watch. Rows already there get no version: a cache starts from a full read. Raises Exception.
void createChangeTracking(ServiceDatabase &database);

// Replaces PostgreSQL's row triggers of version 4 by the statement triggers; nothing on SQLite.
void recordChangesPerStatement(ServiceDatabase &database);

// A query of one value: the horizon of the reading transaction's snapshot, the lowest version
// a change that snapshot does not see can have. The statement's first query takes the snapshot.
const char *snapshotHorizonQuery(DatabaseKind kind);
