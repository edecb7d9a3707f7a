#pragma once

// The tables the business service reads. Business dates are stored as whole day numbers (OLE
// days, as the gateway's Trunc gives them), so a request's Ywrq compares directly.
//
//   persons_in_charge  fzr (key), vc_name
//   account_sets       l_ztbh (key), vc_name, fzr, and the verification workflow's state
//                      (0 not verified, 1 verified, 2 added, 3 modified, 4 deleted, 5 void),
//                      VC_LLR (last modified by), VC_FHR (verified by) and what a withdrawal
//                      restores (l_prev_state, vc_prev_name, vc_prev_fzr, vc_prev_llr);
//                      l_version, vc_action and vc_actor belong to the rules that
//                      AccountSetRules.h describes, with the table account_set_audit
//   account_stages     l_ywrq, l_ztbh (key together), l_type: -1 exception, 1..7 stages
//   account_exceptions l_id (key), l_ywrq, l_ztbh, l_errCode, vc_error, vc_source (GZ, PLZZ,
//                      RZQS, GGSJ, DZDZ), vc_exception, l_resolved (0 open, 1 resolved)
//   sys_params         l_fundid, vc_param (key together), vc_name, vc_value
//   dictionaries       vc_dict, vc_value (key together), vc_caption, l_order
//   schema_version     l_version, one row (SchemaVersion.h)

#include <QString>
#include <cstddef>
#include <string>
#include <vector>

#include "host/service/ServiceConnections.h"

class ServiceDatabase;

struct SchemaColumn {
    std::string name;
    std::string definition;
};

// The verification columns of account_sets, also for adding them to a database made before
// they existed: the first kReviewColumnsOfVersion2 came with schema version 2, the others with
// the rules (version 3).
const std::vector<SchemaColumn> &accountSetReviewColumns();
inline constexpr std::size_t kReviewColumnsOfVersion2 = 7;

// The statements that create the tables; plain SQL that SQLite and PostgreSQL both run.
const std::vector<std::string> &serviceSchemaStatements();

// Runs them in the caller's transaction (the rules of AccountSetRules.h and the version record
// come after any data).
// Raises Exception, on PostgreSQL also when the tables are there already.
void createServiceSchema(ServiceDatabase &database);

// Creates the tables, the rules and the record of the schema version: in a new SQLite file
// (raises Exception when it exists already or cannot be made), or in an existing PostgreSQL
// database that does not hold them yet, all or nothing.
void createServiceDatabase(const DatabaseSettings &settings);
void createServiceDatabase(const QString &sqliteFile);
