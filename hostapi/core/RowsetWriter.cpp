/*
 * Builds the rowset document as one growing string. The constructor writes the header and the
 * schema, with one declaration per field, and prepares the text that opens each column's
 * attribute. addRow then appends a row through writeValue, and finish closes the document and
 * gives the string away, so rows belong between construction and a single call of finish. A row
 * that fails is cut off again, which leaves the document at its last whole row. writeRowsetXml
 * runs these steps over a Recordset.
 */
#include <set>

#include "hostapi/core/RowsetTypes.h"
#include "hostapi/core/RowsetXml.h"
#include "hostapi/core/XmlEscape.h"
#include "platform/data/AsciiFold.h"
#include "platform/data/Exceptions.h"
#include "platform/data/ShownText.h"

namespace {

// s:ElementType is left open for the column declarations; the constructor closes it after the last
// one.
constexpr std::string_view kHeader =
    "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\n"
    "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
    "\txmlns:rs='urn:schemas-microsoft-com:rowset'\n"
    "\txmlns:z='#RowsetSchema'>\n"
    "<s:Schema id='RowsetSchema'>\n"
    "\t<s:ElementType name='row' content='eltOnly'>\n";

}  // namespace

RowsetXmlWriter::RowsetXmlWriter(std::vector<RsField> fields) : m_fields(std::move(fields)) {
    // Names are compared with ASCII case folded, so "Code" and "CODE" clash, although XML would
    // tell them apart as attributes.
    std::set<std::string> names;
    for (const RsField &f : m_fields) {
        if (!names.insert(asciiFolded(f.name)).second)
            throw EDatabaseError(
                formatText(shown::translate("RowsetWriter", "记录集的列名重复：%1"), {f.name}));
    }
    // A name that cannot stand as an attribute gets a stand-in, and the real one in rs:name.
    std::set<std::string> used;
    // An empty entry means that the column has no attribute name yet. isPlainXmlName refuses empty
    // names, so a plain name is never mistaken for one.
    std::vector<std::string> attributes(m_fields.size());
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (rowset::isPlainXmlName(m_fields[i].name))
            used.insert(attributes[i] = m_fields[i].name);
    }
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (!attributes[i].empty())
            continue;
        std::string name = std::to_string(i);
        name.insert(name.begin(), 'c');
        while (used.count(name))
            name += '_';
        used.insert(attributes[i] = name);
    }

    m_out += kHeader;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const RsField &f = m_fields[i];
        m_out += "\t\t<s:AttributeType name='";
        m_out += attributes[i];
        m_out += '\'';
        if (attributes[i] != f.name) {
            m_out += " rs:name='";
            appendXmlAttributeEscaped(m_out, f.name);
            m_out += '\'';
        }
        m_out += " rs:number='" + std::to_string(i + 1) + "' rs:nullable='true'";
        if (f.hidden)
            m_out += " rs:hidden='true'";
        m_out += ">\n\t\t\t<s:datatype dt:type='";
        m_out += rsTypeName(f.type);
        m_out += '\'';
        if (f.type == RsType::Numeric) {
            m_out += " rs:dbtype='numeric' rs:scale='" + std::to_string(f.numericScale) +
                     "' rs:precision='" + std::to_string(f.precision) + "'";
        }
        m_out += "/>\n\t\t</s:AttributeType>\n";
        // The quote stays open: writeValue appends the escaped value and then the closing quote.
        m_attributeStarts.push_back(" " + attributes[i] + "='");
    }
    m_out += "\t\t<s:extends type='rs:rowbase'/>\n\t</s:ElementType>\n</s:Schema>\n<rs:data>\n";
}

void RowsetXmlWriter::writeValue(std::size_t column, const Variant &value) {
    if (value.isNullOrEmpty())
        return;
    // The attribute is opened before the value is known to fit, so a misfit has to take that text
    // back as well.
    const std::size_t mark = m_out.size();
    m_out += m_attributeStarts[column];
    if (!rowset::formatValue(m_fields[column].type, value, m_out)) {
        m_out.resize(mark);
        throw EDatabaseError(formatText(
            shown::translate("RowsetWriter", "列 %1 的值不符合类型 %2：%3"),
            {m_fields[column].name, rsTypeName(m_fields[column].type), value.describe()}));
    }
    m_out += '\'';
}

void RowsetXmlWriter::addRow(const Variant *values, std::size_t count) {
    if (count > m_fields.size())
        throw EDatabaseError(shown::translate("RowsetWriter", "数据行的值多于列数"));
    // The length before the row: cutting back to it also drops the values that did fit, so a
    // caller that catches the error can go on with another row.
    const std::size_t mark = m_out.size();
    m_out += "\t<z:row";
    try {
        for (std::size_t i = 0; i < count; ++i)
            writeValue(i, values[i]);
    } catch (...) {
        m_out.resize(mark);
        throw;
    }
    m_out += "/>\n";
}

std::string RowsetXmlWriter::finish() {
    m_out += "</rs:data>\n</xml>\n";
    return std::move(m_out);
}

std::string writeRowsetXml(const Recordset &recordset) {
    const int width = recordset.fieldCount();
    std::vector<RsField> fields;
    fields.reserve(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i)
        fields.push_back(recordset.field(i));
    RowsetXmlWriter writer(std::move(fields));
    const std::int64_t rows = recordset.RecordCount();
    // One buffer serves all rows; every cell is assigned anew in each pass, so nothing of the
    // previous row remains.
    std::vector<Variant> values(static_cast<std::size_t>(width));
    // Row positions count from 1, columns from 0.
    for (std::int64_t pos = 1; pos <= rows; ++pos) {
        for (int i = 0; i < width; ++i)
            values[static_cast<std::size_t>(i)] = recordset.valueAt(pos, i);
        writer.addRow(values.data(), values.size());
    }
    return writer.finish();
}
