#pragma once

// A PostgreSQL database named on a command line:
//
//   postgresql://user@host:port/dbname
//   postgresql://user@%2Ftmp%2Fpg:5432/dbname          a socket folder as the host
//   postgresql://user@/dbname?host=/tmp/pg&port=5432    or given as a parameter
//   postgresql:///dbname?service=office                 a section of the service file
//   postgresql://user@pooler:6432/office?write_db=office_write&first_db=office_first
//                                                       writes, and first reads, through
//                                                       pools of their own
//   postgresql://user@pg1:5432,pg2:5432/office?read_hosts=pg2:5432
//                                                       a list of servers, writes to the one
//                                                       that takes them, reads on standbys
//
// A command line is visible to every user of the machine, so a password there is refused: the
// client library reads it from its password file (~/.pgpass or PGPASSFILE) or from the service
// file (PGSERVICEFILE) or, as the library documents, PGPASSWORD. Parameters are the library's
// connection keywords (password and options that pass server settings are refused) and the
// service's own waits, in seconds: connect_timeout, lock_timeout (a lock another connection
// holds), write_timeout and read_timeout (a write or read method's statement), write_db, the
// database name write methods connect to (a transaction pooler's entry with a pool for writes),
// first_db, the one a kept method's first answer (a full read) connects to, read_hosts, the hot
// standbys for read methods, and max_standby_lag, how far one may lag.

#include <QString>

#include "host/service/ServiceConnections.h"

bool isDatabaseUrl(const QString &text);

// The settings of the URL, the driver QPSQL. Raises Exception with a Chinese message naming
// what is wrong.
DatabaseSettings parseDatabaseUrl(const QString &url);
