/*
 * Asks the server in one query about the column right, standby state and read-only setting. A
 * failure to connect, run the query or fetch its row counts as writable, leaving the write itself
 * to report the cause.
 */
#include "host/service/ServerWriteAccess.h"

#include <QSqlQuery>

#include "host/service/ServiceDatabase.h"

bool serverAllowsWrites(const DatabaseSettings &settings) noexcept {
    try {
        ServiceDatabase database(settings, false);
        QSqlQuery q(database.db());
        if (!q.exec(QStringLiteral(
                "SELECT has_column_privilege('account_exceptions', 'l_resolved', 'UPDATE') "
                "AND NOT pg_is_in_recovery() "
                "AND current_setting('transaction_read_only') = 'off'")) ||
            !q.next())
            return true;
        return q.value(0).toBool();
    } catch (...) {
        return true;
    }
}
