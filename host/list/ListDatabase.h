#pragma once

#include <QString>

#include "host/service/ServiceConnections.h"

// The database qvlist shows: the demo database qvhost shows (made when it is missing), the
// file given with --db (made as a demo database when it does not exist), or a database on a
// PostgreSQL server (--db postgresql://user@host:port/dbname), which must exist.
struct ListDatabase {
    QString path;  // what the user is shown: the file, or user@host:port/dbname
    DatabaseSettings settings;
    bool own = false;  // the shared demo database, or one this run created
};

// Raises Exception. A database of an earlier schema version is upgraded only when it is the
// demo database (a SQLite file); any other one is left as it is and refused with a message
// saying how to upgrade it, as is a database newer than this program.
ListDatabase PrepareListDatabase(const QString &requested);
