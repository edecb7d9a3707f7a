#pragma once

// The client library's own handle behind a Qt Sql connection. Qt's SQLite plug-in is linked
// with the system's libsqlite3 and its PostgreSQL one with libpq, the libraries linked here.

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <cstring>

struct sqlite3;
struct pg_conn;

// The handle when it is of the type named (Qt names the type behind libpq's typedef,
// "pg_conn*"), else nullptr.
template <typename Handle>
Handle *driverHandle(const QSqlDatabase &db, const char *typeName) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || std::strcmp(handle.typeName(), typeName) != 0)
        return nullptr;
    return *static_cast<Handle *const *>(handle.constData());
}

inline pg_conn *postgresHandle(const QSqlDatabase &db) {
    return driverHandle<pg_conn>(db, "pg_conn*");
}
