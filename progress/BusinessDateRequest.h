#pragma once

#include <string>

#include "platform/data/Variant.h"

// The request text of the progress queries: `<Param Ywrq="<day>" />`, the day being the whole-day
// number of the business date. Raises EVariantError for a date outside the 32-bit day range.
std::string BusinessDateRequest(double businessDate);

// Calls the host's `method` with the request for the business date. A failed call shows the
// host's error text, when there is one, in a box captioned `errorCaption` and gives false;
// `errorText`, when given, receives that text.
bool callForBusinessDate(const std::string &method, double businessDate,
                         const std::string &errorCaption, Variant &reply,
                         std::string *errorText = nullptr);

// The background load's request text for the business date: `<Param  Ywrq="<day>" />` with two
// blanks (the overview requests) or one (the exceptions).
std::string BackgroundRequest(double businessDate, bool twoBlanks);
