#pragma once

// Turns the result of a business method's statement into its reply, the rowset XML.

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <string>

#include "host/service/ServiceCatalogue.h"
#include "platform/data/Variant.h"

// The most a reply may hold.
struct ReplyLimits {
    std::int64_t rows;
    std::int64_t bytes;  // of the rowset XML
};

// Reading the rows failed midway (a timeout, a lost connection); the caller describes it.
struct SqlStepError {
    QSqlError error;
};

// The executed query's rows as rowset XML. Columns the method declares take the declared
// type; others are typed from the result. A statement without a result set (a write) replies
// one row with the affected row count in "l_count". Raises Exception for a value that does not
// fit its column's type and for a reply past `limits`, SqlStepError when a row cannot be read.
std::string sqlResultToRowset(QSqlQuery &query, const CatalogueMethod &method,
                              const ReplyLimits &limits);

// The statement of a read method with its rows limited to `rows`, for a driver that receives a
// statement's whole result before the first row is read (PostgreSQL's for prepared statements):
// the cap then holds before the rows reach the host. The statement itself when it does not
// begin as a query (SELECT, WITH, VALUES, TABLE); one that begins so but cannot be nested
// (WITH ... DELETE) fails to prepare.
std::string rowLimitedQuery(const std::string &sql, std::int64_t rows);
// The reply of a statement without a result set: one row with the affected row count.
std::string affectedRowsReply(std::int64_t count);

// The reply column of a result column: the method's declared one, or typed from the result.
RsField replyField(const CatalogueMethod &method, std::string name, RsType fromResult);
// The reply type of a result column whose driver value has this QMetaType id.
RsType rsTypeOfMetaType(int metaTypeId);

// What a reply past its limits and a value that does not fit its column raise (Exception).
[[noreturn]] void throwRowCap(const ReplyLimits &limits);
[[noreturn]] void throwByteCap(const ReplyLimits &limits);
[[noreturn]] void throwValueMismatch(const CatalogueMethod &method, const RsField &field,
                                     const QVariant &value);

// A database value as a value of a reply column of `type`; nullopt when it does not fit.
std::optional<Variant> sqlValueToVariant(const QVariant &value, RsType type);
