#pragma once

// A request's attributes bound to the named placeholders of a method's statement, each as the
// type its parameter declares: values are always bound, never pasted into the SQL.

#include <QSqlQuery>
#include <cstdint>
#include <string>
#include <vector>

#include "host/service/ServiceCatalogue.h"
#include "hostapi/core/BusinessRequest.h"

// One placeholder's value, read from the request as its parameter declares.
struct RequestValue {
    enum class Kind { Null, Integer, Float, Text };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double number = 0;
    const std::string *text = nullptr;  // the request's own (Text)
};

// The values of every placeholder of `statement` from `request`, in placeholder order. False,
// with a Chinese `error` naming the method and parameter, for a missing value of a parameter
// that is not optional or a value that is no number of the declared type; an absent optional
// one is Null.
bool requestValues(const CatalogueMethod &method, const CatalogueStatement &statement,
                   const BusinessRequest &request, std::vector<RequestValue> &values,
                   std::string &error);

// Binds those values to `query` (prepared with `statement`); false as requestValues.
bool bindRequest(QSqlQuery &query, const CatalogueMethod &method,
                 const CatalogueStatement &statement, const BusinessRequest &request,
                 std::string &error);
