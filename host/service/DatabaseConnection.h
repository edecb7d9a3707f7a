#pragma once

// Opening one connection of the service to its database, as the service and the tools that
// create a database there do it.

#include <QSqlDatabase>
#include <QString>

#include "host/service/ServiceConnections.h"

// Immutable: read-only, and SQLite takes no locks and makes no journal, WAL index or other
// file beside it; for a file that nobody can change, such as one on a read-only mount.
enum class SqliteOpenMode { ReadOnly, ReadWrite, Immutable };

// A new connection registered as `name`, open. SQLite: the file, which must exist, in `mode`,
// restricted (no ATTACH, no extensions) and probed; PostgreSQL: the server of `settings`, with
// their connection keywords and the connect timeout. An invalid one, nothing registered and
// `error` set in Chinese with the driver's or server's text, when it cannot be opened.
QSqlDatabase openDatabaseConnection(const DatabaseSettings &settings, const QString &name,
                                    SqliteOpenMode mode, QString &error);

// What the user sees of the database: the file, or "user@host:port/name" (never a password).
QString describeDatabase(const DatabaseSettings &settings);
