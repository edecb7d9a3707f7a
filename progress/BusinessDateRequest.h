#pragma once

#include <string>

// The request text of the progress queries: `<Param Ywrq="<day>" />`, the day being the whole-day
// number of the business date. Raises EVariantError for a date outside the 32-bit day range.
std::string BusinessDateRequest(double businessDate);
