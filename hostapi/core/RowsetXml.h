#pragma once

// The reply format of business methods: the persisted-XML rowset of ADO recordsets.
//
//   <xml xmlns:s="uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882"
//        xmlns:dt="uuid:C2F41010-65B3-11d1-A29F-00AA00C14882"
//        xmlns:rs="urn:schemas-microsoft-com:rowset" xmlns:z="#RowsetSchema">
//     <s:Schema id="RowsetSchema">
//       <s:ElementType name="row" content="eltOnly">
//         <s:AttributeType name="l_ztbh" rs:number="1" [rs:hidden="true"] [rs:name="..."]>
//           <s:datatype dt:type="int"/>          (number also carries rs:scale, rs:precision)
//         </s:AttributeType> ...
//       </s:ElementType>
//     </s:Schema>
//     <rs:data><z:row l_ztbh="1" .../> ...</rs:data>
//   </xml>
//
// A column's attribute missing from a row is Null. Prefixes are resolved through the root's
// namespace declarations, so another prefix bound to the same namespace reads the same.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Recordset.h"
#include "platform/data/Variant.h"
#include "qvcore_export.h"

// The XML-Data type names: int, i2, i4, i8, r8, float, number, string, date, dateTime,
// boolean. False for any other name.
QV_CORE_EXPORT bool rsTypeFromName(std::string_view name, RsType &type);
// The name the writer uses for a type.
QV_CORE_EXPORT const char *rsTypeName(RsType type);

// Nesting deeper than this is refused before any of the document is read.
inline constexpr int kRowsetMaxDepth = 32;

// The recordset of a reply, on its first record; nullptr for malformed XML, a missing schema
// or data element, an unknown type, a value that does not fit its column's type, nesting
// deeper than kRowsetMaxDepth, or a row attribute that names no column. `reason`, when given,
// receives why (for logging).
QV_CORE_EXPORT RecordsetPtr readRowsetXml(std::string_view xml, std::string *reason = nullptr);
// The same, parsed in place: the text is taken over as the parser's buffer (no copy of a reply
// of hundreds of megabytes) and freed before this returns.
QV_CORE_EXPORT RecordsetPtr readRowsetXml(std::string &&xml, std::string *reason = nullptr);
inline RecordsetPtr readRowsetXml(const char *xml, std::string *reason = nullptr) {
    return readRowsetXml(std::string_view(xml ? xml : ""), reason);
}

// Writes a rowset row by row, so a reply can be produced without building a recordset first.
// Values are checked against their column's type: a value that does not fit raises
// EDatabaseError naming the column. Numbers are written so that they read back to the same
// value and kind (integer or float); dates to the millisecond.
class QV_CORE_EXPORT RowsetXmlWriter {
public:
    explicit RowsetXmlWriter(std::vector<RsField> fields);

    void reserve(std::size_t bytes) { m_out.reserve(bytes); }
    std::size_t size() const { return m_out.size(); }  // of the document so far
    // One value per field in field order; fewer values leave the rest Null. Empty counts as
    // Null.
    void addRow(const Variant *values, std::size_t count);
    // The finished document; the writer is spent afterwards.
    std::string finish();

    const std::vector<RsField> &fields() const { return m_fields; }
    // For a caller that formats values itself (the service's native read path): the document
    // so far, to which it appends whole rows, and the text that opens a column's attribute in a
    // row (" name='").
    std::string &buffer() { return m_out; }
    const std::string &attributeStart(std::size_t column) const {
        return m_attributeStarts[column];
    }

private:
    void writeValue(std::size_t column, const Variant &value);

    std::vector<RsField> m_fields;
    std::vector<std::string> m_attributeStarts;  // " name='" per column
    std::string m_out;
};

// The rows of `recordset` under its current filter and sort, in that order. Does not move its
// cursor.
QV_CORE_EXPORT std::string writeRowsetXml(const Recordset &recordset);
