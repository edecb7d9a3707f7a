#include "host/service/SqliteGuard.h"

#include <sqlite3.h>
#include <QSqlDriver>
#include <QVariant>
#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// A connection belongs to one thread, so the deadline of the statement it runs is that thread's.
thread_local Clock::time_point t_deadline = Clock::time_point::max();

int pastDeadline(void *) {
    return Clock::now() > t_deadline ? 1 : 0;
}

int authorize(void *, int action, const char *, const char *, const char *, const char *) {
    return action == SQLITE_ATTACH || action == SQLITE_DETACH ? SQLITE_DENY : SQLITE_OK;
}

}  // namespace

bool restrictSqliteConnection(QSqlDatabase &db, QString &error) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    sqlite3 *connection = nullptr;
    if (handle.isValid() && std::strcmp(handle.typeName(), "sqlite3*") == 0)
        connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection) {
        error = QStringLiteral("无法限制数据库连接：驱动未提供 SQLite 句柄");
        return false;
    }
    // No slot for another file, so even statements that attach internally fail.
    sqlite3_limit(connection, SQLITE_LIMIT_ATTACHED, 0);
    // Checked every few thousand steps: a statement that would run for ever is interrupted.
    sqlite3_progress_handler(connection, 4000, pastDeadline, nullptr);
    int loading = -1;
    if (sqlite3_db_config(connection, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &loading) !=
            SQLITE_OK ||
        loading != 0 || sqlite3_set_authorizer(connection, authorize, nullptr) != SQLITE_OK) {
        error = QStringLiteral("无法限制数据库连接：%1")
                    .arg(QString::fromUtf8(sqlite3_errmsg(connection)));
        return false;
    }
    return true;
}

SqliteDeadline::SqliteDeadline(int seconds) : m_previous(t_deadline) {
    t_deadline =
        seconds > 0 ? Clock::now() + std::chrono::seconds(seconds) : Clock::time_point::max();
}

SqliteDeadline::~SqliteDeadline() {
    t_deadline = m_previous;
}
