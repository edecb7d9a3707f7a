#pragma once

// On a connection of its own to one PostgreSQL server, a read method runs as its one statement:
// the session's defaults, set as it connects, bound every wait (statement_timeout at the read
// timeout, lock_timeout) and make every transaction read-only, so the statement needs no
// transaction of its own (a BEGIN READ ONLY, two SET LOCALs and a COMMIT cost the server more
// than a small read). A write method says READ WRITE and sets its own timeout, as before.
//
// The timeouts go in the connection's startup options, which a transaction pooler refuses (or
// drops): a startup marker read back in the same statement that turns read-only on shows that
// they reached this very session, so nothing is set on a server connection another client may
// get next. Behind a pooler, with a list of servers, a service file or server options of the
// caller's own, every read begins its own transaction as before. A statement that may change
// the session's settings (a utility statement, set_config) never runs alone, and the defaults
// are set again after it.

#include <QSqlDatabase>
#include <QString>
#include <string_view>

#include "host/service/ServiceConnections.h"

struct pg_conn;

// How a connection's session bounds a read method's statement run on its own.
enum class ReadDefaults {
    None,            // it does not: each read begins its own transaction
    ServerReadOnly,  // the server's default is read-only or it is a standby: writes are refused
    SetReadOnly,     // the service turned read-only on: writes say READ WRITE
};

// Whether a connection to `s` may take the session defaults.
bool mayBoundBySession(const DatabaseSettings &s);
// `s` with the startup options of the defaults.
DatabaseSettings withSessionDefaults(DatabaseSettings s);
// Whether an open failed because the server (a pooler) refuses startup options.
bool refusesStartupOptions(const QString &error);
// On a connection opened with withSessionDefaults(): turns read-only on when the startup options
// reached the session; None when they did not (the connection is then opened again without).
ReadDefaults confirmSessionDefaults(QSqlDatabase &db);
// Sets the defaults again after a statement that may have changed them.
void restoreSessionDefaults(QSqlDatabase &db, ReadDefaults defaults);

// Whether a statement leaves the session's settings as they are: a query or DML (SELECT, WITH,
// VALUES, TABLE, INSERT, UPDATE, DELETE, MERGE) that calls no set_config. A function of the
// database's own that changes them is the database's affair.
bool keepsSessionSettings(std::string_view sql);

// Whether the server reports the session read-only now (it reports every change of
// default_transaction_read_only, from version 14 on).
bool sessionReportsReadOnly(pg_conn *conn);
