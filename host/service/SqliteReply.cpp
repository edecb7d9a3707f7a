// A read method's reply on SQLite, from the statement's own column values.

#include <sqlite3.h>
#include <QMetaType>
#include <QString>
#include <memory>
#include <vector>

#include "host/service/NativeDrivers.h"
#include "host/service/NativeRowset.h"
#include "host/service/NativeSqlError.h"
#include "host/service/RequestBinding.h"
#include "host/service/SqliteStatements.h"
#include "platform/data/AsciiFold.h"

namespace {

struct Finalize {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// A declared type lowered as QSQLITE lowers it, with Qt's case mapping; ASCII without the
// round trip through UTF-16.
std::string loweredDeclaredType(const char *declared) {
    std::string name;
    for (const char *c = declared; *c; ++c) {
        const auto u = static_cast<unsigned char>(*c);
        if (u >= 0x80)
            return QString::fromUtf8(declared).toLower().toStdString();
        name += asciiLower(*c);
    }
    return name;
}

// A result column's name as QSQLITE gives it: through UTF-16, without double quotes.
std::string qtColumnName(const char *name) {
    std::string ascii;
    for (const char *c = name; c && *c; ++c) {
        if (static_cast<unsigned char>(*c) >= 0x80) {
            QString text = QString::fromUtf8(name);
            text.remove(QLatin1Char('"'));
            return text.toStdString();
        }
        if (*c != '"')
            ascii += *c;
    }
    return ascii;
}

// The type QSQLITE gives a result column: its declared type when it has one, else the storage
// class of its value in the first row (none for an empty result).
int qtColumnType(sqlite3_stmt *statement, int column, bool hasRow) {
    const char *declared = sqlite3_column_decltype(statement, column);
    if (declared && *declared) {
        const std::string name = loweredDeclaredType(declared);
        if (name == "integer" || name == "int")
            return QMetaType::Int;
        if (name == "double" || name == "float" || name == "real" || name.starts_with("numeric"))
            return QMetaType::Double;
        if (name == "blob")
            return QMetaType::QByteArray;
        if (name == "boolean" || name == "bool")
            return QMetaType::Bool;
        return QMetaType::QString;
    }
    switch (hasRow ? sqlite3_column_type(statement, column) : SQLITE_NULL) {
        case SQLITE_INTEGER:
            return QMetaType::Int;
        case SQLITE_FLOAT:
            return QMetaType::Double;
        case SQLITE_BLOB:
            return QMetaType::QByteArray;
        case SQLITE_TEXT:
            return QMetaType::QString;
        default:
            return QMetaType::UnknownType;
    }
}

// A value as QSQLITE gives it (numbers at its default precision, texts through UTF-16).
QVariant qtValue(sqlite3_stmt *statement, int column, int fieldType) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return QVariant::fromValue<qlonglong>(sqlite3_column_int64(statement, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement, column);
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                              sqlite3_column_bytes(statement, column));
        case SQLITE_NULL:
            return QVariant(QMetaType(fieldType));
        default:
            return QString(
                reinterpret_cast<const QChar *>(sqlite3_column_text16(statement, column)),
                sqlite3_column_bytes16(statement, column) / static_cast<int>(sizeof(QChar)));
    }
}

// Writes the value of result column `column` to reply column `c` the fast way; false when its
// row must take the Qt Sql path's way.
bool writeValue(NativeRowset &out, std::size_t c, sqlite3_stmt *statement, int column) {
    const RsType type = out.type(c);
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            return true;
        case SQLITE_INTEGER: {
            const sqlite3_int64 value = sqlite3_column_int64(statement, column);
            if (type != RsType::Text && !NativeRowset::fits(type, value))
                return false;
            out.integer(c, value);
            return true;
        }
        case SQLITE_TEXT: {
            if (type != RsType::Text && type != RsType::Date && type != RsType::DateTime)
                return false;
            const auto *bytes =
                reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
            const std::string_view text(
                bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
            if (type != RsType::Text)
                return out.dateText(c, text);
            // Through UTF-16 only well-formed UTF-8 comes back as it was.
            return out.xmlText(c, text);
        }
        default:
            return false;
    }
}

// A value for a row observer.
NativeValue observed(sqlite3_stmt *statement, int column) {
    NativeValue v;
    const int type = sqlite3_column_type(statement, column);
    if (type == SQLITE_NULL)
        return v;
    v.null = false;
    if (type == SQLITE_INTEGER) {
        v.integral = true;
        v.integer = sqlite3_column_int64(statement, column);
        return v;
    }
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    v.text =
        std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    return v;
}

void bind(sqlite3 *db, sqlite3_stmt *statement, const NativeReadContext &context) {
    std::vector<RequestValue> values;
    std::string error;
    if (!context.values(values, error))
        throw NativeRequestError{std::move(error)};
    const std::vector<std::string> &names = context.statement.placeholders;
    if (sqlite3_bind_parameter_count(statement) != static_cast<int>(names.size()))
        throw NativeSqlError{
            QSqlError(QStringLiteral("Parameter count mismatch"), {}, QSqlError::StatementError)};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int index = sqlite3_bind_parameter_index(statement, (":" + names[i]).c_str());
        if (index == 0)
            throw NativeSqlError{QSqlError(QStringLiteral("Parameter count mismatch"), {},
                                           QSqlError::StatementError)};
        const RequestValue &v = values[i];
        int rc = SQLITE_OK;
        switch (v.kind) {
            case RequestValue::Kind::Null:
                rc = sqlite3_bind_null(statement, index);
                break;
            case RequestValue::Kind::Integer:
                rc = sqlite3_bind_int64(statement, index, v.integer);
                break;
            case RequestValue::Kind::Float:
                rc = sqlite3_bind_double(statement, index, v.number);
                break;
            case RequestValue::Kind::Text:
                rc = sqlite3_bind_text64(statement, index, v.text->data(), v.text->size(),
                                         SQLITE_STATIC, SQLITE_UTF8);
                break;
        }
        if (rc != SQLITE_OK)
            throw NativeSqlError{
                sqliteError(db, "Unable to bind parameters", QSqlError::StatementError, rc)};
    }
}

// The method's statement prepared; raises what Qt Sql says of a statement it cannot run.
Statement prepare(sqlite3 *db, const std::string &sql) {
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    const int prepared =
        sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()) + 1, &raw, &tail);
    Statement statement(raw);
    if (prepared != SQLITE_OK)
        throw NativeSqlError{
            sqliteError(db, "Unable to execute statement", QSqlError::StatementError, prepared)};
    if (tail && !QString::fromUtf8(tail).trimmed().isEmpty())
        throw NativeSqlError{sqliteError(db, "Unable to execute multiple statements at a time",
                                         QSqlError::StatementError, SQLITE_MISUSE)};
    if (!statement)  // blanks or a comment alone: what Qt Sql says of no statement
        throw NativeSqlError{QSqlError(QStringLiteral("Unable to fetch row"),
                                       QStringLiteral("No query"), QSqlError::ConnectionError)};
    return statement;
}

}  // namespace

std::string sqliteRowset(sqlite3 *db, const NativeReadContext &context) {
    const std::string &sql = context.statement.sql;
    // A statement kept from an earlier read of the connection, or one prepared now. It is
    // kept again only after a read that went well; any fault finalizes it.
    std::string key;
    Statement statement(takeKeptStatement(db, sql, &key));
    if (!statement) {
        statement = prepare(db, sql);
        key = sql;
    }
    sqlite3_stmt *raw = statement.get();
    bind(db, raw, context);

    int rc = sqlite3_step(raw);
    // The first step is the Qt Sql path's execution, later ones its reading of the rows.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw NativeSqlError{
            sqliteError(db, "Unable to fetch row", QSqlError::ConnectionError, rc)};
    const int width = sqlite3_column_count(raw);
    if (width == 0) {
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(raw);
        const int changes = sqlite3_changes(db);
        keepStatement(db, std::move(key), statement.release());
        return affectedRowsReply(changes);
    }
    std::vector<bool> hidden(static_cast<std::size_t>(width));
    std::vector<std::size_t> watched;
    if (context.observer) {
        std::vector<std::string> names;
        for (int i = 0; i < width; ++i)
            names.emplace_back(sqlite3_column_name(raw, i));
        watched = context.observer->columns(names, hidden);
    }
    std::vector<NativeValue> seen(watched.size());
    std::vector<RsField> fields;
    std::vector<int> qtTypes;
    std::vector<int> shown;  // the result column of each reply column
    fields.reserve(static_cast<std::size_t>(width));
    qtTypes.reserve(static_cast<std::size_t>(width));
    shown.reserve(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i) {
        if (hidden[static_cast<std::size_t>(i)])
            continue;
        shown.push_back(i);
        qtTypes.push_back(qtColumnType(raw, i, rc == SQLITE_ROW));
        fields.push_back(replyField(context.method, qtColumnName(sqlite3_column_name(raw, i)),
                                    rsTypeOfMetaType(qtTypes.back())));
    }
    NativeRowset out(context.method, std::move(fields), context.limits, context.expectedBytes);
    std::vector<QVariant> row;
    while (rc == SQLITE_ROW) {
        const std::size_t begin = out.beginRow();
        std::size_t column = 0;
        while (column < shown.size() && writeValue(out, column, raw, shown[column]))
            ++column;
        if (column == shown.size()) {
            out.endRow();
        } else {
            row.clear();
            for (std::size_t i = 0; i < shown.size(); ++i)
                row.push_back(qtValue(raw, shown[i], qtTypes[i]));
            out.rewriteRow(row);
        }
        if (context.observer) {
            for (std::size_t i = 0; i < watched.size(); ++i)
                seen[i] = observed(raw, static_cast<int>(watched[i]));
            context.observer->row(seen.data(), begin, out.size());
        }
        rc = sqlite3_step(raw);
    }
    if (rc != SQLITE_DONE)
        throw NativeSqlError{sqliteError(db, "Unable to fetch row", QSqlError::ConnectionError, rc),
                             "读取结果失败："};
    if (context.observer)
        context.observer->rowsEnd(out.size());
    keepStatement(db, std::move(key), statement.release());
    return out.finish();
}
