// A read method's reply on PostgreSQL, from the server's text format. The rows are read one by
// one as the server sends them (single-row mode: faster here than a cursor's batches, whose
// round trips leave the server idle while the host writes), so a reply past its limits is
// refused before the rest of the result reaches the host. Parameters are bound to the unnamed
// statement, which stays correct behind a transaction-mode connection pooler. Where the
// session's defaults bound a read (SessionDefaults.h) its statement goes alone; otherwise in a
// transaction of its own, sent in one go (Pipeline).

#include <libpq-fe.h>
#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "host/service/NativeDrivers.h"
#include "host/service/NativeRowset.h"
#include "host/service/NativeSqlError.h"
#include "host/service/RequestBinding.h"
#include "host/service/SessionDefaults.h"
#include "platform/data/OleDate.h"

namespace {

struct Clear {
    void operator()(PGresult *result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, Clear>;

// How QPSQL reads a column of a type (its type table); Declined for the types whose values it
// converts in ways this path does not repeat.
enum class Kind { Text, Int, LongLong, Bool, Double, Date, Timestamp, Declined };

Kind kindOf(Oid type) {
    switch (type) {
        case 16:  // bool
            return Kind::Bool;
        case 20:  // int8
            return Kind::LongLong;
        case 21:  // int2
        case 23:  // int4
            return Kind::Int;
        case 700:   // float4
        case 701:   // float8
        case 1700:  // numeric
            return Kind::Double;
        case 1082:
            return Kind::Date;
        case 1114:  // timestamp without time zone
            return Kind::Timestamp;
        case 17:    // bytea
        case 24:    // regproc
        case 28:    // xid
        case 29:    // cid
        case 702:   // abstime
        case 703:   // reltime
        case 1083:  // time
        case 1184:  // timestamptz
        case 1266:  // timetz
        case 2278:  // void
            return Kind::Declined;
        default:
            return Kind::Text;
    }
}

int metaTypeOf(Kind kind) {
    switch (kind) {
        case Kind::Bool:
            return QMetaType::Bool;
        case Kind::LongLong:
            return QMetaType::LongLong;
        case Kind::Int:
            return QMetaType::Int;
        case Kind::Double:
            return QMetaType::Double;
        case Kind::Date:
            return QMetaType::QDate;
        case Kind::Timestamp:
            return QMetaType::QDateTime;
        default:
            return QMetaType::QString;
    }
}

// The server's "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss" (a timestamp of whole seconds) as QPSQL
// reads it; nullopt for any other text (fractions, BC, infinity), which that path reads its own
// way.
std::optional<QVariant> dateValue(std::string_view text, Kind kind) {
    const auto p = text.size() == (kind == Kind::Date ? 10u : 19u) ? parseIsoDateParts(text, true)
                                                                   : std::nullopt;
    if (!p)
        return std::nullopt;
    const QDate date(p->year, p->month, p->day);
    const QTime time(p->hour, p->minute, p->second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return kind == Kind::Date ? QVariant(date) : QVariant(QDateTime(date, time));
}

// A value as QPSQL gives it (numbers at its default precision); nullopt for a date or time
// this path leaves to Qt Sql.
std::optional<QVariant> qtValue(const PGresult *result, int row, int column, Kind kind) {
    if (PQgetisnull(result, row, column))
        return QVariant(QMetaType(metaTypeOf(kind)));
    const char *value = PQgetvalue(result, row, column);
    switch (kind) {
        case Kind::Date:
        case Kind::Timestamp:
            return dateValue(value, kind);
        case Kind::Bool:
            return QVariant(value[0] == 't');
        case Kind::Int:
            return QVariant(std::atoi(value));
        case Kind::LongLong:
            if (value[0] == '-')
                return QVariant(
                    QByteArray::fromRawData(value, int(std::strlen(value))).toLongLong());
            return QVariant(QByteArray::fromRawData(value, int(std::strlen(value))).toULongLong());
        case Kind::Double: {
            bool ok = false;
            const double d = QByteArray::fromRawData(value, int(std::strlen(value))).toDouble(&ok);
            if (ok)
                return d;
            if (qstricmp(value, "NaN") == 0)
                return qQNaN();
            if (qstricmp(value, "Infinity") == 0)
                return qInf();
            if (qstricmp(value, "-Infinity") == 0)
                return -qInf();
            return QVariant();
        }
        default:
            return QString::fromUtf8(value);
    }
}

// Writes the value the fast way; false when its row must take the Qt Sql path's way.
// `c` is the reply column of result column `column`.
bool writeValue(NativeRowset &out, std::size_t c, const PGresult *result, int row, int column,
                Kind kind) {
    if (PQgetisnull(result, row, column))
        return true;
    const RsType type = out.type(c);
    const std::string_view text(PQgetvalue(result, row, column),
                                static_cast<std::size_t>(PQgetlength(result, row, column)));
    switch (kind) {
        case Kind::Text:
            // The server sends well-formed UTF-8, which Qt Sql's UTF-16 gives back as it was.
            if (type != RsType::Text)
                return false;
            out.text(c, text);
            return true;
        case Kind::Int:
        case Kind::LongLong: {
            // The server's decimal digits are the writer's.
            if (type == RsType::Text || type == RsType::BigInt ||
                (type == RsType::Integer && kind == Kind::Int)) {
                out.plain(c, text);
                return true;
            }
            std::int64_t value = 0;
            const auto end = text.data() + text.size();
            const auto parsed = std::from_chars(text.data(), end, value);
            if (parsed.ec != std::errc() || parsed.ptr != end || !NativeRowset::fits(type, value))
                return false;
            out.plain(c, text);
            return true;
        }
        default:
            return false;
    }
}

// A value for a row observer.
NativeValue observed(const PGresult *result, int row, int column, Kind kind) {
    NativeValue v;
    if (PQgetisnull(result, row, column))
        return v;
    v.null = false;
    v.text = std::string_view(PQgetvalue(result, row, column),
                              static_cast<std::size_t>(PQgetlength(result, row, column)));
    if (kind == Kind::Int || kind == Kind::LongLong) {
        const auto end = v.text.data() + v.text.size();
        const auto parsed = std::from_chars(v.text.data(), end, v.integer);
        v.integral = parsed.ec == std::errc() && parsed.ptr == end;
    }
    return v;
}

// The statement with its placeholders as $1, $2 ... in order of use, each use a parameter of
// its own (a name used twice is bound twice), and the values' texts. The server reads them as
// parameters of unknown type, of the type the statement gives them: as when Qt Sql prepares it.
struct Bound {
    std::string sql;
    std::vector<std::string> texts;    // by placeholder
    std::vector<const char *> values;  // by use
};

// nullopt for a text the protocol cannot carry (a NUL).
std::optional<Bound> bind(const NativeReadContext &context) {
    std::vector<RequestValue> values;
    std::string error;
    if (!context.values(values, error))
        throw NativeRequestError{std::move(error)};
    Bound bound;
    bound.texts.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const RequestValue &v = values[i];
        char buf[400];  // the widest double in fixed notation
        switch (v.kind) {
            case RequestValue::Kind::Null:
                break;
            case RequestValue::Kind::Integer:
                bound.texts[i].assign(buf, std::to_chars(buf, buf + sizeof buf, v.integer).ptr);
                break;
            case RequestValue::Kind::Float:
                // Qt Sql sends a float as a literal, which the server reads as a numeric:
                // where the statement leaves the parameter a text, it is that numeric's text.
                if (std::isnan(v.number))
                    bound.texts[i] = "NaN";
                else if (std::isinf(v.number))
                    bound.texts[i] = v.number < 0 ? "-Infinity" : "Infinity";
                else
                    bound.texts[i].assign(buf, std::to_chars(buf, buf + sizeof buf, v.number,
                                                             std::chars_format::fixed)
                                                   .ptr);
                break;
            case RequestValue::Kind::Text:
                if (v.text->find('\0') != std::string::npos)
                    return std::nullopt;
                break;
        }
    }
    const std::vector<std::string> &names = context.statement.placeholders;
    const std::string &sql = context.statement.sql;
    std::size_t copied = 0;
    forEachSqlPlaceholder(sql, [&](std::size_t offset, std::size_t length, std::string_view name) {
        const auto at =
            static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
        const RequestValue &v = values[at];
        bound.values.push_back(v.kind == RequestValue::Kind::Null   ? nullptr
                               : v.kind == RequestValue::Kind::Text ? v.text->c_str()
                                                                    : bound.texts[at].c_str());
        bound.sql.append(sql, copied, offset - copied);
        bound.sql += '$';
        bound.sql += std::to_string(bound.values.size());
        copied = offset + length;
    });
    bound.sql.append(sql, copied);
    return bound;
}

bool failed(const Result &result) {
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    return status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK;
}

// The reply from a statement's results, each of one row or more.
class Reader {
public:
    explicit Reader(const NativeReadContext &context) : m_context(context) {}

    // False when a column's type, or a date's text, is declined. The first result gives the
    // columns.
    bool add(const PGresult *result) {
        if (!m_out) {
            const int width = PQnfields(result);
            for (int i = 0; i < width; ++i) {
                m_kinds.push_back(kindOf(PQftype(result, i)));
                if (m_kinds.back() == Kind::Declined)
                    return false;
            }
            std::vector<bool> hidden(static_cast<std::size_t>(width));
            if (NativeRowObserver *observer = m_context.observer) {
                std::vector<std::string> names;
                for (int i = 0; i < width; ++i)
                    names.emplace_back(PQfname(result, i));
                m_watched = observer->columns(names, hidden);
                m_seen.resize(m_watched.size());
            }
            std::vector<RsField> fields;
            for (int i = 0; i < width; ++i) {
                if (hidden[static_cast<std::size_t>(i)])
                    continue;
                m_shown.push_back(i);
                fields.push_back(replyField(m_context.method, PQfname(result, i),
                                            rsTypeOfMetaType(metaTypeOf(m_kinds[std::size_t(i)]))));
            }
            m_out = std::make_unique<NativeRowset>(m_context.method, std::move(fields),
                                                   m_context.limits, m_context.expectedBytes);
        }
        const std::size_t width = m_shown.size();
        const int rows = PQntuples(result);
        for (int r = 0; r < rows; ++r) {
            const std::size_t begin = m_out->beginRow();
            std::size_t column = 0;
            while (column < width && writeValue(*m_out, column, result, r, m_shown[column],
                                                m_kinds[std::size_t(m_shown[column])]))
                ++column;
            if (column == width) {
                m_out->endRow();
            } else {
                m_row.clear();
                for (const int i : m_shown) {
                    auto value = qtValue(result, r, i, m_kinds[static_cast<std::size_t>(i)]);
                    if (!value)
                        return false;
                    m_row.push_back(std::move(*value));
                }
                m_out->rewriteRow(m_row);
            }
            if (m_context.observer) {
                for (std::size_t i = 0; i < m_watched.size(); ++i) {
                    const int at = static_cast<int>(m_watched[i]);
                    m_seen[i] = observed(result, r, at, m_kinds[m_watched[i]]);
                }
                m_context.observer->row(m_seen.data(), begin, m_out->size());
            }
        }
        m_total += rows;
        return true;
    }
    std::int64_t rows() const { return m_total; }
    std::string finish() {
        if (m_context.observer)
            m_context.observer->rowsEnd(m_out->size());
        return m_out->finish();
    }

private:
    const NativeReadContext &m_context;
    std::unique_ptr<NativeRowset> m_out;
    std::vector<Kind> m_kinds;
    std::vector<int> m_shown;  // the result column of each reply column
    std::vector<std::size_t> m_watched;
    std::vector<NativeValue> m_seen;
    std::vector<QVariant> m_row;
    std::int64_t m_total = 0;
};

[[noreturn]] void fail(PGconn *conn, const Result &result, const char *driverText) {
    throw NativeSqlError{postgresError(conn, result.get(), driverText)};
}

// The results of a statement sent once, its rows read as they arrive (single-row mode). Left
// early (a reply past its limits), the statement is cancelled; every result is read before
// the connection serves anything else.
class Stream {
public:
    explicit Stream(PGconn *conn) : m_conn(conn) {}
    ~Stream() {
        if (m_done)
            return;
        if (PGcancel *cancel = PQgetCancel(m_conn)) {
            char error[256];
            PQcancel(cancel, error, sizeof error);
            PQfreeCancel(cancel);
        }
        while (PGresult *rest = PQgetResult(m_conn))
            PQclear(rest);
    }
    Result next() {
        Result r(PQgetResult(m_conn));
        m_done = !r;
        return r;
    }

private:
    PGconn *m_conn;
    bool m_done = false;
};

// A read in a transaction of its own, its statements sent at once and synced (pipeline mode):
// one round trip instead of one per statement. Whatever way it is left, every result is read
// and the connection is back out of pipeline mode with no transaction open, as Qt Sql expects.
class Pipeline {
public:
    // Enters pipeline mode when there is a transaction to begin; its statements go by send().
    Pipeline(PGconn *conn, bool on) : m_conn(conn) {
        if (on && !PQenterPipelineMode(conn))
            fail(conn, {}, "Could not begin transaction");
        m_on = on;
    }
    Pipeline(const Pipeline &) = delete;
    Pipeline &operator=(const Pipeline &) = delete;
    ~Pipeline() { finish(); }

    bool on() const { return m_on; }
    // Ends what was sent with COMMIT and the sync.
    void sendEnd() {
        send("COMMIT");
        if (!PQpipelineSync(m_conn))
            fail(m_conn, {}, "Unable to commit transaction");
    }
    // The next statement's result, once it has been read to its end; raises its error.
    void expectDone(const char *driverText, const char *lead) {
        Result r(PQgetResult(m_conn));
        if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            throw NativeSqlError{postgresError(m_conn, r.get(), driverText), lead};
        while (PGresult *rest = PQgetResult(m_conn))
            PQclear(rest);
    }
    // Reads the rest up to the sync, leaves pipeline mode and ends a transaction left open.
    void finish() {
        if (!m_on)
            return;
        m_on = false;
        // A NULL ends each statement's results; more in a row than statements sent means the
        // connection is gone.
        for (int nulls = 0; nulls <= m_sent && PQstatus(m_conn) == CONNECTION_OK;) {
            PGresult *r = PQgetResult(m_conn);
            if (!r) {
                ++nulls;
                continue;
            }
            nulls = 0;
            const ExecStatusType status = PQresultStatus(r);
            PQclear(r);
            if (status == PGRES_PIPELINE_SYNC)
                break;
        }
        PQexitPipelineMode(m_conn);
        if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            PQclear(PQexec(m_conn, "ROLLBACK"));
    }

    void send(const std::string &statement) {
        if (!PQsendQueryParams(m_conn, statement.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0))
            fail(m_conn, {}, "Unable to create query");
        ++m_sent;
    }

private:
    PGconn *m_conn;
    bool m_on = false;
    int m_sent = 0;
};

}  // namespace

std::optional<std::string> postgresRowset(PGconn *conn, const NativeReadContext &context) {
    const auto bound = bind(context);
    if (!bound)
        return std::nullopt;
    Reader reader(context);
    const bool alone = context.alone && sessionReportsReadOnly(conn);
    Pipeline pipeline(conn, !alone && !context.transaction.empty());
    if (pipeline.on()) {
        for (const std::string &statement : context.transaction)
            pipeline.send(statement);
    }
    if (!PQsendQueryParams(conn, bound->sql.c_str(), static_cast<int>(bound->values.size()),
                           nullptr, bound->values.data(), nullptr, nullptr, 0))
        fail(conn, {}, "Unable to create query");
    if (pipeline.on()) {
        pipeline.sendEnd();
        for (std::size_t i = 0; i < context.transaction.size(); ++i)
            pipeline.expectDone("Could not begin transaction", "无法开始事务：");
    }
    PQsetSingleRowMode(conn);
    Result last;
    bool declined = false;
    {
        Stream stream(conn);
        while (Result r = stream.next()) {
            const ExecStatusType status = PQresultStatus(r.get());
            if (!declined && (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK))
                declined = !reader.add(r.get());
            last = std::move(r);
        }
    }
    if (declined) {
        pipeline.finish();
        context.restart();
        return std::nullopt;
    }
    if (failed(last)) {
        // Qt Sql prepares first: what parse analysis refuses (SQLSTATE class 42) is a failed
        // preparation there, the rest a failed execution.
        const char *state = last ? PQresultErrorField(last.get(), PG_DIAG_SQLSTATE) : nullptr;
        const bool analysis = reader.rows() == 0 && state && std::strncmp(state, "42", 2) == 0;
        fail(conn, last, analysis ? "Unable to prepare statement" : "Unable to create query");
    }
    if (pipeline.on()) {
        pipeline.expectDone("Unable to commit transaction", "提交事务失败：");
        pipeline.finish();
    }
    if (PQresultStatus(last.get()) == PGRES_COMMAND_OK)
        return affectedRowsReply(QString::fromLatin1(PQcmdTuples(last.get())).toInt());
    return reader.finish();
}
