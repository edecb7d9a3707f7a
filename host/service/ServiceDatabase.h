#pragma once

// A private connection to the service's database, for creating and filling it outside the
// service: a SQLite file or a PostgreSQL database.

#include <QSqlDatabase>
#include <QString>
#include <memory>

#include "host/service/ServiceConnections.h"

class SqliteFile;

class ServiceDatabase {
public:
    // create: SQLite makes the file, which must not exist; a PostgreSQL database must exist
    // (its owner creates it) and is filled in the caller's transaction. Otherwise the file or
    // database must exist. Raises Exception.
    ServiceDatabase(const DatabaseSettings &settings, bool create);
    ~ServiceDatabase();
    ServiceDatabase(const ServiceDatabase &) = delete;
    ServiceDatabase &operator=(const ServiceDatabase &) = delete;

    QSqlDatabase &db() { return m_db; }
    DatabaseKind kind() const { return m_settings.kind(); }
    QString driver() const { return m_settings.driver; }
    // Runs one statement; raises Exception with the database's message.
    void exec(const QString &sql);
    // The same for a transaction.
    void begin();
    void commit();

private:
    DatabaseSettings m_settings;
    std::unique_ptr<SqliteFile> m_file;
    QString m_name;
    QSqlDatabase m_db;
};
