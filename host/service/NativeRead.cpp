#include "host/service/NativeRead.h"

#include <QSqlDriver>
#include <QVariant>
#include <cstring>

#include "host/service/DatabaseKind.h"
#include "host/service/NativeDrivers.h"

namespace {

// The driver's handle when it is of the type named (Qt names the type behind libpq's typedef),
// else nullptr. Qt's SQLite plug-in is
// linked with the system's libsqlite3, the one linked here; its PostgreSQL one with libpq.
template <typename Handle>
Handle *driverHandle(const QSqlDatabase &db, const char *typeName) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || std::strcmp(handle.typeName(), typeName) != 0)
        return nullptr;
    return *static_cast<Handle *const *>(handle.constData());
}

}  // namespace

std::size_t ReplySizeHints::expected(const std::string &method) const {
    const std::lock_guard lock(m_mutex);
    const auto it = m_bytes.find(method);
    return it == m_bytes.end() ? 0 : it->second;
}

void ReplySizeHints::record(const std::string &method, std::size_t bytes) {
    const std::lock_guard lock(m_mutex);
    // A little over the last one: a reply that grew a little still fits.
    m_bytes[method] = bytes + bytes / 16 + 4096;
}

std::optional<std::string> readNatively(QSqlDatabase &db, const NativeReadContext &context) {
    if (databaseKind(db.driverName()) == DatabaseKind::Postgres) {
        if (auto *conn = driverHandle<pg_conn>(db, "pg_conn*"))
            return postgresRowset(conn, context);
        return std::nullopt;
    }
    if (auto *handle = driverHandle<sqlite3>(db, "sqlite3*"))
        return sqliteRowset(handle, context);
    return std::nullopt;
}
