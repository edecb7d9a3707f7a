#include "hostapi/keloLib.h"

// Rowset values already carry the exact kind Locate compares by: integers stay integers,
// decimals with a fraction are floats, dates are dates.
Variant ReadFieldValue(const Recordset &recordset, std::string_view field) {
    return recordset.value(field);
}
