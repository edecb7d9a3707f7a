#pragma once

// The two databases the service runs on. Qt Sql names them by driver ("QSQLITE", "QPSQL"), and
// the catalogue keys its driver-specific SQL by that name; everything else asks databaseKind().

#include <QString>

enum class DatabaseKind { Sqlite, Postgres };

inline constexpr const char *kSqliteDriver = "QSQLITE";
inline constexpr const char *kPostgresDriver = "QPSQL";

// The kind behind a Qt Sql driver name (DatabaseSettings::driver, QSqlDatabase::driverName()).
// The service opens no other driver, so any name but PostgreSQL's is SQLite.
inline DatabaseKind databaseKind(const QString &driver) {
    return driver == QLatin1String(kPostgresDriver) ? DatabaseKind::Postgres : DatabaseKind::Sqlite;
}
