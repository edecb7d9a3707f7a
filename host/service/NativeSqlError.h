#pragma once

// The errors of the client libraries in the form the Qt Sql drivers give them (the same driver
// text, database text and native code), so that describeSqlError, databaseBusyText and the
// conflict test read them with the same tables.

#include <QSqlError>

struct sqlite3;
struct pg_conn;
struct pg_result;

// As QSQLITE: the connection's message as database text, `code` (an extended result code) as
// native code.
QSqlError sqliteError(sqlite3 *db, const char *driverText, QSqlError::ErrorType type, int code);

// As QPSQL: "QPSQL: <driverText>", the connection's message with the SQLSTATE in brackets, the
// SQLSTATE as native code.
QSqlError postgresError(pg_conn *conn, const pg_result *result, const char *driverText);
