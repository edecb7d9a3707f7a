#pragma once

// The prepared statements of read methods kept per SQLite connection: a method's statement is
// prepared on a connection once, not on every call (for the small methods that is most of a
// call). A statement is taken out while it runs, so no two reads share one, and put back reset
// and with its bindings cleared. When the connection closes, whoever closes it and from whichever
// thread, its statements are finalized first (SQLite tells of the close before it refuses one
// with statements still open).

#include <cstddef>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// The kept statement of `sql` on `db`, taken out; nullptr when there is none. The caller keeps
// it again or finalizes it. `key`, when given, receives the registry's copy of `sql`, to be
// handed back to keepStatement, so that a read copies no statement text.
sqlite3_stmt *takeKeptStatement(sqlite3 *db, const std::string &sql, std::string *key = nullptr);

// Resets the statement of `sql`, clears its bindings and keeps it for the next read on `db`
// (the connection's least recently kept one goes past a few dozen).
void keepStatement(sqlite3 *db, std::string sql, sqlite3_stmt *statement);

// How many statements `db` has kept.
std::size_t keptStatementCount(sqlite3 *db);
