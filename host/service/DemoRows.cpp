/*
 * Writes the rows of one table by one of two routes: a prepared INSERT run for each row, or a
 * PostgreSQL COPY fed with text gathered in a buffer. The constructor chooses, and m_conn records
 * the choice: while it is set, a COPY is open on that connection. add() runs the INSERT or appends
 * a line to the buffer, which send() hands to libpq once it is large enough. finish() completes
 * the COPY; failing that, the destructor cancels it. Both clear m_conn, so a COPY is ended only
 * once.
 */
#include "host/service/DemoRows.h"

#include <libpq-fe.h>
#include <QSqlError>
#include <charconv>

#include "host/service/DatabaseKind.h"
#include "host/service/DriverHandle.h"
#include "host/service/NativeSqlError.h"
#include "host/service/SqlErrorText.h"
#include "platform/data/Exceptions.h"

namespace {

// What is sent at once: large enough that round trips do not count, small enough to stay in
// the caches.
constexpr std::size_t kCopyChunk = std::size_t{256} * 1024;

[[noreturn]] void copyFailed(const QSqlError &error) {
    throw Exception("写入演示数据失败：" +
                    describeSqlError(error, QString::fromLatin1(kPostgresDriver)));
}

// COPY's text format: a backslash and the separators of fields and rows are escaped.
void appendCopyText(std::string &out, const QByteArray &utf8) {
    // A tab inside a value goes out as a backslash and the letter t, so it cannot be taken for the
    // next field. Going byte by byte is enough: the bytes of a multi-byte UTF-8 character are all
    // 0x80 or above and match no case.
    for (const char c : utf8) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

void appendInteger(std::string &out, std::int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room. to_chars writes no terminating zero, hence the append up to `end`.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

}  // namespace

DemoStatement::DemoStatement(QSqlDatabase &db, const QString &sql)
    : m_query(db), m_driver(db.driverName()) {
    if (!m_query.prepare(sql))
        throw Exception("准备 SQL 失败：" + describeSqlError(m_query.lastError(), m_driver));
}

void DemoStatement::exec() {
    if (!m_query.exec())
        throw Exception("写入演示数据失败：" + describeSqlError(m_query.lastError(), m_driver));
}

DemoRowWriter::DemoRowWriter(QSqlDatabase &db, const char *table,
                             std::span<const char *const> columns) {
    std::string names;
    for (const char *column : columns)
        names += std::string(names.empty() ? "" : ", ") + column;
    if (databaseKind(db.driverName()) == DatabaseKind::Postgres)
        m_conn = postgresHandle(db);
    // Also reached on PostgreSQL when the driver's handle is not a pg_conn: the rows then go in by
    // INSERT, and interleaves() is true.
    if (!m_conn) {
        std::string marks;
        for (std::size_t i = 0; i < columns.size(); ++i)
            marks += i ? ", ?" : "?";
        m_insert.emplace(db, QString::fromStdString("INSERT INTO " + std::string(table) + " (" +
                                                    names + ") VALUES (" + marks + ")"));
        return;
    }
    const std::string sql = "COPY " + std::string(table) + " (" + names + ") FROM STDIN";
    PGresult *result = PQexec(m_conn, sql.c_str());
    if (PQresultStatus(result) != PGRES_COPY_IN) {
        const QSqlError error = postgresError(m_conn, result, "Unable to start the copy");
        PQclear(result);
        m_conn = nullptr;
        copyFailed(error);
    }
    PQclear(result);
    // add() compares the size only after a whole row, so the buffer passes kCopyChunk by part of a
    // row; up to 4096 bytes more fit without reallocation.
    m_buffer.reserve(kCopyChunk + 4096);
}

DemoRowWriter::~DemoRowWriter() {
    if (m_conn)
        endCopy("cancelled");
}

void DemoRowWriter::add(std::initializer_list<DemoValue> values) {
    if (!m_conn) {
        int index = 0;
        for (const DemoValue &value : values)
            m_insert->bindValue(index++, value.text() ? QVariant(*value.text())
                                                      : QVariant(qlonglong{value.integer()}));
        m_insert->exec();
        return;
    }
    bool first = true;
    for (const DemoValue &value : values) {
        if (!first)
            m_buffer += '\t';
        first = false;
        if (value.text())
            appendCopyText(m_buffer, value.text()->toUtf8());
        else
            appendInteger(m_buffer, value.integer());
    }
    m_buffer += '\n';
    if (m_buffer.size() >= kCopyChunk)
        send();
}

void DemoRowWriter::send() {
    if (!m_buffer.empty() &&
        PQputCopyData(m_conn, m_buffer.data(), static_cast<int>(m_buffer.size())) != 1) {
        // The error is taken before endCopy(), whose own libpq calls would replace the
        // connection's message.
        const QSqlError error = postgresError(m_conn, nullptr, "Unable to send the rows");
        endCopy("not sent");
        copyFailed(error);
    }
    m_buffer.clear();
}

void DemoRowWriter::finish() {
    if (!m_conn)
        return;
    send();
    // Cleared before anything below can raise, so the destructor does not end the copy again. On
    // this route no add() may follow, since m_insert is empty.
    pg_conn *conn = m_conn;
    m_conn = nullptr;
    // The server checks the rows as they come and reports at the end.
    if (PQputCopyEnd(conn, nullptr) != 1)
        copyFailed(postgresError(conn, nullptr, "Unable to end the copy"));
    bool failed = false;
    QSqlError error;
    // libpq accepts no new command until PQgetResult has returned null, so the loop runs to its
    // end even after a failure; the first error is kept and raised afterwards.
    while (PGresult *result = PQgetResult(conn)) {
        if (!failed && PQresultStatus(result) != PGRES_COMMAND_OK) {
            failed = true;
            error = postgresError(conn, result, "Unable to copy the rows");
        }
        PQclear(result);
    }
    if (failed)
        copyFailed(error);
}

// Called from the destructor and while another error is being reported, so it raises nothing
// itself and drops the results unread.
void DemoRowWriter::endCopy(const char *failure) {
    pg_conn *conn = m_conn;
    m_conn = nullptr;
    // The copy fails on the server, which aborts the transaction; the results are read so that
    // the connection takes the rollback.
    PQputCopyEnd(conn, failure);
    while (PGresult *result = PQgetResult(conn))
        PQclear(result);
}
