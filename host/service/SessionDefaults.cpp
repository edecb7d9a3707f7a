#include "host/service/SessionDefaults.h"

#include <libpq-fe.h>
#include <QSqlQuery>
#include <QVariant>
#include <array>
#include <cctype>
#include <cstring>

#include "host/service/DatabaseBusy.h"
#include "platform/data/AsciiFold.h"

namespace {

// The first keyword of a statement, past blanks, comments and opening parentheses.
std::string_view firstKeyword(std::string_view sql) {
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (std::isspace(static_cast<unsigned char>(c)) || c == '(') {
            ++i;
        } else if (sql.compare(i, 2, "--") == 0) {
            const std::size_t end = sql.find('\n', i);
            i = end == std::string_view::npos ? sql.size() : end;
        } else if (sql.compare(i, 2, "/*") == 0) {
            const std::size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 2;
        } else {
            break;
        }
    }
    std::size_t end = i;
    while (end < sql.size() && std::isalpha(static_cast<unsigned char>(sql[end])))
        ++end;
    return sql.substr(i, end - i);
}

}  // namespace

bool mayBoundBySession(const DatabaseSettings &s) {
    // A service file or PGSERVICE may name a pooler or server options of its own, and explicit
    // startup options would replace PGOPTIONS.
    const auto has = [&s](const char *keyword) {
        return s.options.contains(QLatin1String(keyword));
    };
    return s.kind() == DatabaseKind::Postgres && s.writeDatabase.isEmpty() && s.ports.isEmpty() &&
           s.readHosts.isEmpty() && !s.host.contains(QLatin1Char(',')) && !has("service=") &&
           !has("options=") && !has("target_session_attrs=") &&
           qEnvironmentVariableIsEmpty("PGOPTIONS") && qEnvironmentVariableIsEmpty("PGSERVICE");
}

DatabaseSettings withSessionDefaults(DatabaseSettings s) {
    if (!s.options.isEmpty())
        s.options += QLatin1Char(';');
    s.options += QStringLiteral(
                     "options='-c statement_timeout=%1 -c lock_timeout=%2 -c qv.read_defaults=on'")
                     .arg(qint64{statementTimeoutS(s, false)} * 1000)
                     .arg(qMax(1, s.lockTimeoutMs));
    return s;
}

bool refusesStartupOptions(const QString &error) {
    return error.contains(QLatin1String("unsupported startup parameter"));
}

ReadDefaults confirmSessionDefaults(QSqlDatabase &db) {
    // The server's own default is read before read-only is turned on (OFFSET 0 keeps the
    // subquery from being merged into the outer one); a standby refuses writes of its own.
    QSqlQuery q(db);
    if (!q.exec(
            QStringLiteral("SELECT d, set_config('default_transaction_read_only', 'on', false) "
                           "FROM (SELECT current_setting('default_transaction_read_only') = 'on' "
                           "OR pg_is_in_recovery() AS d OFFSET 0) s "
                           "WHERE current_setting('qv.read_defaults', true) = 'on'")) ||
        !q.next())
        return ReadDefaults::None;
    return q.value(0).toBool() ? ReadDefaults::ServerReadOnly : ReadDefaults::SetReadOnly;
}

void restoreSessionDefaults(QSqlDatabase &db, ReadDefaults defaults) {
    if (defaults == ReadDefaults::None)
        return;
    QSqlQuery q(db);
    q.exec(defaults == ReadDefaults::SetReadOnly
               ? QStringLiteral("RESET statement_timeout; RESET lock_timeout; "
                                "SET default_transaction_read_only = on")
               : QStringLiteral("RESET statement_timeout; RESET lock_timeout; "
                                "RESET default_transaction_read_only"));
}

bool keepsSessionSettings(std::string_view sql) {
    static constexpr std::array<std::string_view, 8> kPlain = {
        "SELECT", "WITH", "VALUES", "TABLE", "INSERT", "UPDATE", "DELETE", "MERGE"};
    const std::string_view first = firstKeyword(sql);
    bool plain = false;
    for (const std::string_view keyword : kPlain)
        plain = plain || equalsIgnoringAsciiCase(first, keyword);
    return plain && asciiFolded(sql).find("set_config") == std::string::npos;
}

bool sessionReportsReadOnly(pg_conn *conn) {
    const char *value = PQparameterStatus(conn, "default_transaction_read_only");
    return value && std::strcmp(value, "on") == 0;
}
