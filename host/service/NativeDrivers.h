#pragma once

// The two drivers of the native read path (NativeRead.h), on the connection's own handle.

#include <optional>
#include <string>

#include "host/service/NativeRead.h"

struct sqlite3;
struct pg_conn;

std::string sqliteRowset(sqlite3 *db, const NativeReadContext &context);
// nullopt, with the transaction begun afresh, for a result column of a type this path does not
// write as Qt Sql does (dates and times, binary strings, system identifiers).
std::optional<std::string> postgresRowset(pg_conn *conn, const NativeReadContext &context);
