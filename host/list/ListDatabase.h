#pragma once

#include <QString>

// The database qvlist shows: the demo database qvhost shows (made when it is missing), or the
// file given with --db (made as a demo database when it does not exist).
struct ListDatabase {
    QString path;
    bool own = false;  // the shared demo database, or one this run created
};

// Raises Exception. A database made before the verification columns existed gets them only
// when it is the demo database; any other database is left as it is and refused.
ListDatabase PrepareListDatabase(const QString &requested);
