#pragma once

// A statement that waited too long: for a lock another connection holds (SQLite's busy
// timeout, PostgreSQL's lock_timeout) or for its own end (PostgreSQL's statement_timeout, the
// service's deadline on SQLite). The user reads one text for all of them, naming the wait:
// "数据库忙：数据被其他连接锁定，等待超过 2 秒，请稍后重试".

#include <QSqlError>
#include <optional>
#include <string>

#include "host/service/ServiceConnections.h"

// The text when `error` is such a wait of a statement on the database of `settings` (in a
// write method or a read method); nullopt for any other error.
std::optional<std::string> databaseBusyText(const QSqlError &error,
                                            const DatabaseSettings &settings, bool write);

// The statement timeout of a method kind, in seconds.
int statementTimeoutS(const DatabaseSettings &settings, bool write);
