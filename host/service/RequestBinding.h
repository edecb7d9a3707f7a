#pragma once

// A request's attributes bound to the named placeholders of a method's statement, each as the
// type its parameter declares: values are always bound, never pasted into the SQL.

#include <QSqlQuery>
#include <string>

#include "host/service/ServiceCatalogue.h"
#include "hostapi/core/BusinessRequest.h"

// Binds every placeholder of `statement` (prepared in `query`) from `request`. False, with a
// Chinese `error` naming the method and parameter, for a missing value of a parameter that is
// not optional or a value that is no number of the declared type; an absent optional one binds
// Null.
bool bindRequest(QSqlQuery &query, const CatalogueMethod &method,
                 const CatalogueStatement &statement, const BusinessRequest &request,
                 std::string &error);
