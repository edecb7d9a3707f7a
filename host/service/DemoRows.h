#pragma once

// Writing the demo data's rows. A million account sets, each with its stage, are written one
// insert per row on SQLite (an embedded library, no round trip) and by COPY FROM STDIN on
// PostgreSQL, where a statement per row costs a round trip each.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

struct pg_conn;

// A prepared statement that raises with the driver's text.
class DemoStatement {
public:
    DemoStatement(QSqlDatabase &db, const QString &sql);
    void bindValue(int index, const QVariant &value) { m_query.bindValue(index, value); }
    void addBindValue(const QVariant &value) { m_query.addBindValue(value); }
    void exec();

private:
    QSqlQuery m_query;
    QString m_driver;
};

// A value of a demo row: an integer or a text.
class DemoValue {
public:
    DemoValue(int value) : m_integer(value) {}
    DemoValue(long long value) : m_integer(value) {}
    DemoValue(const QString &text) : m_text(&text) {}

    const QString *text() const { return m_text; }
    std::int64_t integer() const { return m_integer; }

private:
    std::int64_t m_integer = 0;
    const QString *m_text = nullptr;  // Not owned.
};

// The rows of one table, in the caller's transaction. On PostgreSQL the writer holds the
// connection in COPY until finish(), so no other statement runs meanwhile there.
class DemoRowWriter {
public:
    DemoRowWriter(QSqlDatabase &db, const char *table, std::span<const char *const> columns);
    // Unfinished, the copy is ended as failed: the transaction is then aborted, nothing half
    // written stays.
    ~DemoRowWriter();
    DemoRowWriter(const DemoRowWriter &) = delete;
    DemoRowWriter &operator=(const DemoRowWriter &) = delete;

    // Whether other statements may run between add() calls (writers of other tables among
    // them).
    bool interleaves() const { return m_conn == nullptr; }
    // One row, its values in the order of the columns. Raises Exception.
    void add(std::initializer_list<DemoValue> values);
    // Writes what is left and ends the copy. Raises Exception.
    void finish();

private:
    void send();
    void endCopy(const char *failure);

    pg_conn *m_conn = nullptr;  // Not owned: the Qt connection's.
    std::string m_buffer;
    std::optional<DemoStatement> m_insert;
};
