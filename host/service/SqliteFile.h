#pragma once

// A private connection to one SQLite file, for creating and filling it outside the service.

#include <QSqlDatabase>
#include <QString>

class SqliteFile {
public:
    // create: the file must not exist and is made; otherwise it must exist. Raises Exception.
    SqliteFile(const QString &path, bool create);
    ~SqliteFile();
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    QSqlDatabase &db() { return m_db; }
    // Runs one statement; raises Exception with the database's message.
    void exec(const QString &sql);

private:
    QString m_name;
    QSqlDatabase m_db;
};
