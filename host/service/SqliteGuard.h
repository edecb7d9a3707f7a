#pragma once

// What a statement of the catalogue may not do on any SQLite connection of the service: attach
// other files (ATTACH, and VACUUM INTO, which attaches its target) or load extensions. Set on the
// driver's own handle right after it opens.

#include <QSqlDatabase>
#include <QString>

// False with `error` set when the connection is no SQLite one or cannot be restricted.
bool restrictSqliteConnection(QSqlDatabase &db, QString &error);
