#pragma once

// What both rowset readers share: the qualified names a document's namespace declarations give,
// and the quick reading of plain integers.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "hostapi/core/RowsetTypes.h"
#include "platform/data/Recordset.h"
#include "platform/data/Variant.h"

namespace rowset {

// Qualified names for the prefixes the document binds to the rowset namespaces.
struct Names {
    std::string schema, elementType, attributeType, datatype, data, row;
    std::string dtType, rsNumber, rsName, rsHidden, rsScale, rsPrecision;
};

// Collects the root's namespace declarations, attribute by attribute in document order.
class NamespaceBindings {
public:
    void declare(std::string_view attribute, std::string_view value);
    // Why the declarations give no names (empty when they do).
    std::string fault() const;
    Names names() const;  // only when fault() is empty

private:
    struct Binding {
        std::string_view uri;
        std::string prefix;
        bool found = false;
    };
    Binding m_bindings[4] = {{kSchemaNs, {}}, {kDataTypeNs, {}}, {kRowsetNs, {}}, {kRowNs, {}}};
};

inline bool isIntegerType(RsType type) {
    return type == RsType::Integer || type == RsType::SmallInt || type == RsType::BigInt;
}

// Whether `value` fits an integer column of `type`.
inline bool fitsIntegerType(RsType type, std::int64_t value) {
    using I32 = std::numeric_limits<std::int32_t>;
    using I16 = std::numeric_limits<std::int16_t>;
    return !((type == RsType::Integer && (value < I32::min() || value > I32::max())) ||
             (type == RsType::SmallInt && (value < I16::min() || value > I16::max())));
}

// The common spelling of an integer ("-" and up to 18 digits, which cannot overflow) for a
// column of `type`. False for anything else, which the general value reader takes.
// Inline: both readers call it for every integer cell.
inline bool readPlainInteger(std::string_view text, RsType type, Variant &out) {
    const bool negative = !text.empty() && text.front() == '-';
    const std::size_t first = negative ? 1 : 0;
    if (text.size() == first || text.size() - first > 18)
        return false;
    std::int64_t value = 0;
    for (std::size_t i = first; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    value = negative ? -value : value;
    if (!fitsIntegerType(type, value))
        return false;
    out = Variant(value);
    return true;
}

}  // namespace rowset
