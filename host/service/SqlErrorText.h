#pragma once

// The texts of the database drivers are English and terse ("file is not a database Unable to
// execute statement"): the user reads first, in Chinese, what happened, then the driver's text.

#include <QSqlError>
#include <QString>
#include <string>

#include "host/service/DatabaseKind.h"

// "数据库文件无效：file is not a database Unable to execute statement". `driver` is the Qt driver
// name (QSQLITE, QPSQL), which says how to read the error's native code.
std::string describeSqlError(const QSqlError &error,
                             const QString &driver = QString::fromLatin1(kSqliteDriver));
