#pragma once

// Read methods run on the driver's own client library (sqlite3, libpq) on the connection the
// service already has, their reply written from the driver's text (NativeRowset): no QVariant
// and no UTF-16 per value. The transaction stays the caller's; the reply, its limits and its
// errors are those of the Qt Sql path.

#include <QSqlDatabase>
#include <QSqlError>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/service/RequestBinding.h"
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

// A value of a result column as the driver gives it, for a NativeRowObserver.
struct NativeValue {
    bool null = true;
    bool integral = false;  // an integer, in `integer`; else `text` (valid during the call)
    std::int64_t integer = 0;
    std::string_view text;
};

// Sees the rows of a native read as they are written (the change cache's bookkeeping). It may
// raise any exception to end the read.
class NativeRowObserver {
public:
    virtual ~NativeRowObserver() = default;
    // Before the rows, the result's column names: the columns whose values row() is given, in
    // that order; `hidden` (sized to the names) marks those read but not written.
    virtual std::vector<std::size_t> columns(const std::vector<std::string> &names,
                                             std::vector<bool> &hidden) = 0;
    // Each row once written: its watched values and where its text begins and ends.
    virtual void row(const NativeValue *values, std::size_t begin, std::size_t end) = 0;
    // After the last row: where the rows end.
    virtual void rowsEnd(std::size_t end) = 0;
};

struct NativeReadContext {
    const CatalogueMethod &method;
    const CatalogueStatement &statement;
    const BusinessRequest &request;
    ReplyLimits limits;
    std::size_t expectedBytes = 0;
    // Ends the transaction so far and begins another one of the same kind.
    std::function<void()> restart;
    NativeRowObserver *observer = nullptr;
    // Placeholders bound by the caller, not from the request.
    std::vector<std::pair<std::string, RequestValue>> own = {};
    // On PostgreSQL, the statements that begin the read's own transaction (BEGIN and its
    // settings), sent with the method's statement and a COMMIT in one round trip; empty when the
    // caller has begun the transaction. SQLite ignores them.
    std::vector<std::string> transaction = {};
    // On PostgreSQL, that the session's defaults bound the statement (SessionDefaults.h): it runs
    // alone, without `transaction`, while the server reports the session read-only.
    bool alone = false;

    // The placeholders' values in order; false as requestValues().
    bool values(std::vector<RequestValue> &out, std::string &error) const;
};

// The reply of the read method on `db`; nullopt when this path does not serve it (the driver's
// handle is not the library's that is linked here, a result type it does not write as Qt Sql
// does), with the transaction begun afresh when a statement had run: the caller then uses the
// Qt Sql path. Raises NativeSqlError, NativeRequestError and Exception (limits, a value that
// does not fit its column).
std::optional<std::string> readNatively(QSqlDatabase &db, const NativeReadContext &context);
