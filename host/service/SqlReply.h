#pragma once

// Turns the result of a business method's statement into its reply, the rowset XML.

#include <QSqlQuery>
#include <QVariant>
#include <optional>
#include <string>

#include "host/service/ServiceCatalogue.h"
#include "platform/data/Variant.h"

// The executed query's rows as rowset XML. Columns the method declares take the declared
// type; others are typed from the result. A statement without a result set (a write) replies
// one row with the affected row count in "l_count". Raises Exception for a value that does not
// fit its column's type.
std::string sqlResultToRowset(QSqlQuery &query, const CatalogueMethod &method);

// A database value as a value of a reply column of `type`; nullopt when it does not fit.
std::optional<Variant> sqlValueToVariant(const QVariant &value, RsType type);
