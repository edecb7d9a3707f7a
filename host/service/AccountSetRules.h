#pragma once

// The verification workflow's rules, kept by the database itself so that no statement, from
// the catalogue or typed by hand, can break them:
//
// - A statement that changes an account set declares its action (vc_action: new, edit, delete,
//   verify, unverify, withdraw) and, on SQLite, its user (vc_actor). Triggers check the action
//   against the state, then write the state, the modified-by and verified-by users, what a
//   withdrawal restores and the version themselves; whatever else the statement set is ignored.
//   Any other insert, update or delete of account_sets is refused.
// - The acting user is the session's login role on PostgreSQL (session_user), never a value the
//   statement passes; on SQLite (one user, a local file) it is the declared vc_actor. Users are
//   compared and stored lower-case and trimmed.
// - l_version rises by one with each change, so a statement that names the version the desktop
//   showed finds nothing to change once another desktop moved it.
// - An edit that changes neither name nor person in charge is refused (and keeps the maker);
//   verification and cancelling it are refused for the maker of the change concerned.
// - account_set_audit gets one row per change in the same transaction (who, when, which account
//   set, action, state before and after, version afterwards; on PostgreSQL written once per
//   statement, in account-set order); its rows cannot be changed or deleted. On PostgreSQL the
//   desktops may only read it: the triggers write it with the owner's rights.

#include <string>
#include <vector>

class ServiceDatabase;

// The group role of the desktops on PostgreSQL: its members get the rights the catalogue needs
// and nothing more (no DDL, no ownership, no direct change of the state columns).
inline constexpr const char *kDesktopRole = "qv_desktop";

// The audit table and the triggers, for one driver; the grants on PostgreSQL.
const std::vector<std::string> &sqliteAccountSetRules();
const std::vector<std::string> &postgresAccountSetRules();
// Of PostgreSQL's, what writes the audit once per statement (the action a row trigger applied
// kept in account_sets.vc_last_action), replacing what an earlier version had.
const std::vector<std::string> &postgresAuditPerStatement();

// Creates them in the caller's transaction, after any demo data (the triggers refuse plain
// inserts). On PostgreSQL the group role must exist. Raises Exception.
void createAccountSetRules(ServiceDatabase &database);

// Replaces PostgreSQL's audit row written by the row trigger of version 5 by the statement
// trigger; nothing on SQLite.
void auditChangesPerStatement(ServiceDatabase &database);
