#pragma once

// Value texts of the rowset format, shared by its reader and writer.

#include <optional>
#include <string>
#include <string_view>

#include "platform/data/Recordset.h"
#include "platform/data/Variant.h"
#include "qvcore_export.h"

namespace rowset {

inline constexpr std::string_view kSchemaNs = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
inline constexpr std::string_view kDataTypeNs = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
inline constexpr std::string_view kRowsetNs = "urn:schemas-microsoft-com:rowset";
inline constexpr std::string_view kRowNs = "#RowsetSchema";

// The value of an attribute of a column of `type`; nullopt when the text does not fit.
std::optional<Variant> parseValue(RsType type, std::string_view text);
// The same into `out`, for the reader's hot loop; false (out unchanged) when it does not fit.
bool parseValueInto(RsType type, std::string_view text, Variant &out);

// Appends the text of `value` for a column of `type`; false when the value does not fit the
// type (the output is then unchanged).
QV_CORE_EXPORT bool formatValue(RsType type, const Variant &value, std::string &out);

// An XML 1.0 name without a colon, so it can stand as an attribute name as it is.
bool isPlainXmlName(std::string_view name);

}  // namespace rowset
