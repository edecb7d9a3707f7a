/*
 * Sends a read to the SQLite or the PostgreSQL reader according to the connection's driver, and
 * supplies what they share: the parameter values in placeholder order and a size estimate for each
 * method's reply. A handle of another type gives nullopt before any statement has run.
 */
#include "host/service/NativeRead.h"

#include "host/service/DatabaseKind.h"
#include "host/service/DriverHandle.h"
#include "host/service/NativeDrivers.h"

std::size_t ReplySizeHints::expected(const std::string &method) const {
    const std::lock_guard lock(m_mutex);
    const auto it = m_bytes.find(method);
    return it == m_bytes.end() ? 0 : it->second;
}

void ReplySizeHints::record(const std::string &method, std::size_t bytes) {
    // A reply of 160000 bytes records 160000 + 10000 + 4096 = 174096.
    const std::lock_guard lock(m_mutex);
    // A little over the last one: a reply that grew a little still fits.
    m_bytes[method] = bytes + bytes / 16 + 4096;
}

bool NativeReadContext::values(std::vector<RequestValue> &out, std::string &error) const {
    if (own.empty())
        return requestValues(method, statement, request, out, error);
    const auto ownValue = [this](const std::string &name) -> const RequestValue * {
        for (const auto &[n, v] : own)
            if (n == name)
                return &v;
        return nullptr;
    };
    // The caller's own placeholders are taken out of a copy, so that requestValues() does not look
    // for them in the request.
    CatalogueStatement fromRequest = statement;
    std::erase_if(fromRequest.placeholders, ownValue);
    std::vector<RequestValue> requested;
    if (!requestValues(method, fromRequest, request, requested, error))
        return false;
    out.clear();
    std::size_t next = 0;
    // Merges both sources back into statement order: with placeholders a, b, c and b the caller's
    // own, `requested` holds a and c, and `next` advances only for those.
    for (const std::string &name : statement.placeholders) {
        const RequestValue *v = ownValue(name);
        out.push_back(v ? *v : requested[next++]);
    }
    return true;
}

std::optional<std::string> readNatively(QSqlDatabase &db, const NativeReadContext &context) {
    if (databaseKind(db.driverName()) == DatabaseKind::Postgres) {
        if (auto *conn = postgresHandle(db))
            return postgresRowset(conn, context);
        return std::nullopt;
    }
    if (auto *handle = driverHandle<sqlite3>(db, "sqlite3*"))
        return sqliteRowset(handle, context);
    return std::nullopt;
}
