/*
 * Converts what a statement returned through Qt Sql into the rowset XML a caller receives.
 * sqlResultToRowset fixes the type of each column once, from the method's declaration or else the
 * driver's type, then passes each value through sqlValueToVariant and writes the row. A value that
 * does not fit its column ends the reply with an exception, as does a reply past its row or byte
 * limit. The column typing and the affected-rows reply are also used by sqliteRowset, which keeps
 * the two ways of reading alike in column types.
 */
#include "host/service/SqlReply.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <cctype>
#include <cmath>
#include <limits>

#include "hostapi/core/RowsetXml.h"
#include "platform/data/AsciiFold.h"
#include "platform/data/Exceptions.h"
#include "platform/data/OleDate.h"
#include "platform/data/TextScan.h"

namespace {

bool isIntegral(const QVariant &v) {
    switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return true;
        default:
            return false;
    }
}

bool isFloating(const QVariant &v) {
    const int id = v.metaType().id();
    return id == QMetaType::Double || id == QMetaType::Float;
}

bool isText(const QVariant &v) {
    const int id = v.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray;
}

std::optional<std::int64_t> toInteger(const QVariant &v) {
    if (isIntegral(v)) {
        // toLongLong() would wrap an unsigned value above the signed maximum to a negative number.
        if (v.metaType().id() == QMetaType::ULongLong &&
            v.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return v.toLongLong();
    }
    if (isFloating(v)) {
        const double d = v.toDouble();
        // Only whole numbers pass: 3.0 gives 3, 3.5 gives none. The bound lies just under 2^63
        // (about 9.223e18), so the cast cannot overflow, and it also turns away infinity, which
        // trunc leaves unchanged.
        if (std::trunc(d) != d || !(std::fabs(d) < 9.2e18))
            return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    if (isText(v)) {
        bool ok = false;
        const qlonglong i = v.toString().toLongLong(&ok);
        if (ok)
            return i;
    }
    return std::nullopt;
}

std::optional<double> toDouble(const QVariant &v) {
    if (isIntegral(v) || isFloating(v))
        return v.toDouble();
    if (isText(v)) {
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

std::optional<double> toOleDate(const QVariant &v) {
    const int id = v.metaType().id();
    if (id == QMetaType::QDateTime || id == QMetaType::QDate) {
        const QDateTime dt = id == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        if (!dt.isValid())
            return std::nullopt;
        const QDate d = dt.date();
        const QTime t = dt.time();
        return encodeOleDate(
            {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()});
    }
    if (isText(v))
        return parseOleDate(v.toString().toStdString());
    // Business dates are stored as day numbers.
    if (isIntegral(v) || isFloating(v))
        return v.toDouble();
    return std::nullopt;
}

}  // namespace

// Integers of 64 bits, and long, whose width depends on the platform, become BigInt; the narrower
// ones become Integer. Whatever has no case of its own, such as a byte array or a column of
// unknown type, becomes Text.
RsType rsTypeOfMetaType(int metaTypeId) {
    switch (metaTypeId) {
        case QMetaType::Bool:
            return RsType::Boolean;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return RsType::Integer;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
            return RsType::BigInt;
        case QMetaType::Double:
        case QMetaType::Float:
            return RsType::Double;
        case QMetaType::QDate:
            return RsType::Date;
        case QMetaType::QDateTime:
            return RsType::DateTime;
        default:
            return RsType::Text;
    }
}

namespace {

std::string byteSize(std::int64_t bytes) {
    // Whole multiples of 1048576 are shown in MiB, so 8388608 reads "8 MiB " and 1500000 stays in
    // bytes. The trailing space sets the Latin unit off from the Chinese text that follows.
    if (bytes >= (1 << 20) && bytes % (1 << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB ";
    return std::to_string(bytes) + " 字节";
}

}  // namespace

RsField replyField(const CatalogueMethod &method, std::string name, RsType fromResult) {
    // The declaration wins over the driver's type, but the column keeps the name the result gave
    // it.
    if (const RsField *declared = method.column(name)) {
        RsField f = *declared;
        f.name = std::move(name);
        return f;
    }
    return RsField{std::move(name), fromResult};
}

void throwRowCap(const ReplyLimits &limits) {
    throw Exception("结果超过 " + std::to_string(limits.rows) + " 行的上限，已拒绝");
}

void throwByteCap(const ReplyLimits &limits) {
    throw Exception("结果超过 " + byteSize(limits.bytes) + "的上限，已拒绝");
}

void throwValueMismatch(const CatalogueMethod &method, const RsField &field,
                        const QVariant &value) {
    throw Exception("业务方法 " + method.name + " 的结果列 " + field.name + " 的值不符合类型 " +
                    rsTypeName(field.type) + "：" + value.toString().left(60).toStdString());
}

// With rows 101, "SELECT a FROM t;" becomes "SELECT * FROM (SELECT a FROM t", a line break, then
// ") AS qv_reply LIMIT 101".
std::string rowLimitedQuery(const std::string &sql, std::int64_t rows) {
    std::string_view body = trimScanBlanks(sql);
    // A semicolon inside the parentheses added below would be a syntax error. The loop takes off
    // several, with the blanks between them.
    while (!body.empty() && body.back() == ';')
        body = trimScanBlanks(body.substr(0, body.size() - 1));
    std::size_t word = 0;
    while (word < body.size() && std::isalpha(static_cast<unsigned char>(body[word])))
        ++word;
    // Upper case makes the test ignore how the keyword was typed. A text that opens with a
    // parenthesis has an empty first word and is returned unchanged.
    const std::string first = asciiUppercased(body.substr(0, word));
    if (first != "SELECT" && first != "WITH" && first != "VALUES" && first != "TABLE")
        return sql;
    // The line break ends a trailing line comment.
    return "SELECT * FROM (" + std::string(body) + "\n) AS qv_reply LIMIT " + std::to_string(rows);
}

std::string affectedRowsReply(std::int64_t count) {
    RowsetXmlWriter writer({RsField{"l_count", RsType::Integer}});
    const Variant value(count);
    writer.addRow(&value, 1);
    return writer.finish();
}

// A database null fits a column of any type and comes back as a null Variant; nullopt is kept for
// values that do not fit, so callers must not treat the two alike.
std::optional<Variant> sqlValueToVariant(const QVariant &value, RsType type) {
    if (value.isNull())
        return Variant::null();
    switch (type) {
        case RsType::SmallInt:
        case RsType::Integer:
        case RsType::BigInt: {
            const auto i = toInteger(value);
            if (!i)
                return std::nullopt;
            // 40000 fits Integer but not SmallInt, whose maximum is 32767; it is refused, not cut
            // to 16 bits.
            const bool fits =
                type == RsType::BigInt ||
                (type == RsType::Integer && *i >= std::numeric_limits<std::int32_t>::min() &&
                 *i <= std::numeric_limits<std::int32_t>::max()) ||
                (type == RsType::SmallInt && *i >= std::numeric_limits<std::int16_t>::min() &&
                 *i <= std::numeric_limits<std::int16_t>::max());
            if (!fits)
                return std::nullopt;
            return Variant(*i);
        }
        case RsType::Double: {
            const auto d = toDouble(value);
            return d ? std::optional<Variant>(Variant(*d)) : std::nullopt;
        }
        case RsType::Numeric: {
            // Whole numbers stay integers because a double holds each of them exactly only up to
            // 2^53: the text 9007199254740993 would come back as 9007199254740992. Text such as
            // 1e3, or with more digits than 64 bits hold, fails toInteger and goes on to the
            // double below.
            if (isIntegral(value) ||
                (isText(value) && !value.toString().contains(QLatin1Char('.')))) {
                if (const auto i = toInteger(value))
                    return Variant(*i);
            }
            const auto d = toDouble(value);
            if (!d || !std::isfinite(*d))
                return std::nullopt;
            return Variant(*d);
        }
        case RsType::Text:
            if (value.metaType().id() == QMetaType::QByteArray)
                return Variant(value.toByteArray().toStdString());
            if (value.metaType().id() == QMetaType::QDateTime)
                return Variant(value.toDateTime().toString(Qt::ISODateWithMs).toStdString());
            return Variant(value.toString().toStdString());
        case RsType::Date:
        case RsType::DateTime: {
            const auto d = toOleDate(value);
            return d ? std::optional<Variant>(Variant::fromDate(*d)) : std::nullopt;
        }
        case RsType::Boolean:
            if (value.metaType().id() == QMetaType::Bool)
                return Variant(value.toBool());
            // 0 and 1 count in each form toInteger reads, so the text "1" is true, while 2 is
            // refused. The words true and false are accepted below in upper or lower case.
            if (const auto i = toInteger(value); i && (*i == 0 || *i == 1))
                return Variant(*i == 1);
            if (isText(value)) {
                const QString t = value.toString().toLower();
                if (t == QLatin1String("true") || t == QLatin1String("false"))
                    return Variant(t == QLatin1String("true"));
            }
            return std::nullopt;
    }
    return std::nullopt;
}

std::string sqlResultToRowset(QSqlQuery &query, const CatalogueMethod &method,
                              const ReplyLimits &limits) {
    if (!query.isSelect())
        return affectedRowsReply(query.numRowsAffected());
    const QSqlRecord record = query.record();
    std::vector<RsField> fields;
    for (int i = 0; i < record.count(); ++i)
        fields.push_back(replyField(method, record.fieldName(i).toStdString(),
                                    rsTypeOfMetaType(record.field(i).metaType().id())));
    RowsetXmlWriter writer(fields);
    // One buffer serves all rows: each slot is overwritten before addRow sees it.
    std::vector<Variant> values(fields.size());
    std::int64_t rows = 0;
    while (query.next()) {
        // Refused before it can grow the host without bound; the statement timeout ends a
        // statement that sends no rows at all.
        if (++rows > limits.rows)
            throwRowCap(limits);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const QVariant v = query.value(static_cast<int>(i));
            auto converted = sqlValueToVariant(v, fields[i].type);
            if (!converted)
                throwValueMismatch(method, fields[i], v);
            values[i] = std::move(*converted);
        }
        writer.addRow(values.data(), values.size());
        // A row's size is known only after it is written, so the text can pass the cap by up to
        // one row before it is refused.
        if (static_cast<std::int64_t>(writer.size()) > limits.bytes)
            throwByteCap(limits);
    }
    // A step that fails midway ends the rows like the last one would.
    if (query.lastError().type() != QSqlError::NoError)
        throw SqlStepError{query.lastError()};
    return writer.finish();
}
