#pragma once

// What a statement of the catalogue may not do on any SQLite connection of the service: attach
// other files (ATTACH, and VACUUM INTO, which attaches its target) or load extensions, nor run
// past the deadline of the calling thread. Set on the driver's own handle right after it opens.

#include <QSqlDatabase>
#include <QString>
#include <chrono>

// False with `error` set when the connection is no SQLite one or cannot be restricted.
bool restrictSqliteConnection(QSqlDatabase &db, QString &error);

// While one lives, statements of the restricted connections on this thread end with
// SQLITE_INTERRUPT once `seconds` have passed (0: no deadline).
class SqliteDeadline {
public:
    explicit SqliteDeadline(int seconds);
    ~SqliteDeadline();
    SqliteDeadline(const SqliteDeadline &) = delete;
    SqliteDeadline &operator=(const SqliteDeadline &) = delete;

private:
    std::chrono::steady_clock::time_point m_previous;  // the enclosing one
};
