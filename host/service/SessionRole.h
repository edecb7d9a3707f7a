#pragma once

// Who a PostgreSQL session is. The catalogue's SQL runs with the rights of the login role, and
// a superuser may read the server's files, password hashes and other sessions: the service
// refuses such a session when it connects.

#include <QSqlDatabase>
#include <QString>

// For an open PostgreSQL connection: the reason, in Chinese and naming the role, why the
// service does not run on it (a superuser, or a role that cannot be checked); empty when it may.
// Empty for SQLite.
QString sessionRoleRefusal(QSqlDatabase &db);
