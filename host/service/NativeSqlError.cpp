/*
 * Turns a failure reported by SQLite or libpq into a QSqlError that holds its own copies of the
 * texts, so the result can be cleared afterwards.
 */
#include "host/service/NativeSqlError.h"

#include <libpq-fe.h>
#include <sqlite3.h>

QSqlError sqliteError(sqlite3 *db, const char *driverText, QSqlError::ErrorType type, int code) {
    // The message is that of the latest call on `db`: another call made first could replace it.
    return QSqlError(QString::fromLatin1(driverText), QString::fromUtf8(sqlite3_errmsg(db)), type,
                     QString::number(code));
}

QSqlError postgresError(pg_conn *conn, const pg_result *result, const char *driverText) {
    // The result's own text: in pipeline mode the connection's moves on with the next statement.
    const char *own = result ? PQresultErrorMessage(result) : "";
    // Without a result (a failed send), or with an empty text in it, the connection's message
    // serves.
    QString message = QString::fromUtf8(*own ? own : PQerrorMessage(conn));
    QString state;
    if (result) {
        state = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
        message += QStringLiteral("(%1)").arg(state);
    }
    return QSqlError(QStringLiteral("QPSQL: ") + QString::fromLatin1(driverText), message,
                     QSqlError::StatementError, state);
}
