#pragma once

// Read methods run on the driver's own client library (sqlite3, libpq) on the connection the
// service already has, their reply written from the driver's text (NativeRowset): no QVariant
// and no UTF-16 per value. The transaction stays the caller's; the reply, its limits and its
// errors are those of the Qt Sql path.

#include <QSqlDatabase>
#include <QSqlError>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "host/service/ServiceCatalogue.h"
#include "host/service/SqlReply.h"
#include "hostapi/core/BusinessRequest.h"

// A statement failed; `lead` (or nullptr) goes before its description, as on the Qt Sql path.
struct NativeSqlError {
    QSqlError error;
    const char *lead = nullptr;
};

// A parameter of the request is missing or ill-typed: the text names it.
struct NativeRequestError {
    std::string text;
};

// The size of each method's last reply: the next one is reserved at about that size.
class ReplySizeHints {
public:
    std::size_t expected(const std::string &method) const;
    void record(const std::string &method, std::size_t bytes);

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::size_t, std::less<>> m_bytes;
};

struct NativeReadContext {
    const CatalogueMethod &method;
    const CatalogueStatement &statement;
    const BusinessRequest &request;
    ReplyLimits limits;
    std::size_t expectedBytes = 0;
    // Ends the transaction so far and begins another one of the same kind.
    std::function<void()> restart;
};

// The reply of the read method on `db`; nullopt when this path does not serve it (the driver's
// handle is not the library's that is linked here, a result type it does not write as Qt Sql
// does), with the transaction begun afresh when a statement had run: the caller then uses the
// Qt Sql path. Raises NativeSqlError, NativeRequestError and Exception (limits, a value that
// does not fit its column).
std::optional<std::string> readNatively(QSqlDatabase &db, const NativeReadContext &context);
