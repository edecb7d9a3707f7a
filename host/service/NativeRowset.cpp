#include "host/service/NativeRowset.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "hostapi/core/RowsetTypes.h"
#include "hostapi/core/XmlEscape.h"
#include "platform/data/OleDate.h"

namespace {

// A short ASCII text that needs no reference (a code, a user name), as most values of a reply
// are: checked here, where the escaping's general path would cost more in calls than in work.
bool isPlainShortAscii(std::string_view text) {
    if (text.size() > 16)
        return false;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x80 || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'')
            return false;
    }
    return true;
}

bool sameFields(const std::vector<RsField> &a, const std::vector<RsField> &b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const RsField &x, const RsField &y) {
            return x.name == y.name && x.type == y.type && x.precision == y.precision &&
                   x.numericScale == y.numericScale && x.hidden == y.hidden;
        });
}

// The writers of the thread's recent replies before their first row: a method read again (a
// refresh, a lookup of a few microseconds) starts from a copy of its schema instead of writing
// it anew. A thread reads on its own connection, so there is no sharing.
const RowsetXmlWriter &writerFor(std::vector<RsField> fields) {
    constexpr std::size_t kRecent = 16;
    thread_local std::vector<RowsetXmlWriter> recent;
    for (const RowsetXmlWriter &w : recent) {
        if (sameFields(w.fields(), fields))
            return w;
    }
    RowsetXmlWriter fresh(std::move(fields));  // raises for duplicate names: nothing kept
    if (recent.size() == kRecent)
        recent.erase(recent.begin());
    recent.push_back(std::move(fresh));
    return recent.back();
}

}  // namespace

NativeRowset::NativeRowset(const CatalogueMethod &method, std::vector<RsField> fields,
                           const ReplyLimits &limits, std::size_t expectedBytes)
    : m_method(method),
      m_limits(limits),
      m_writer(writerFor(std::move(fields))),
      m_out(m_writer.buffer()) {
    // One reservation: a reply growing by doubling copies itself and has the kernel zero every
    // new page again. Never past the cap, which refuses such a reply anyway.
    const auto cap = static_cast<std::size_t>(std::max<std::int64_t>(limits.bytes, 0)) + 4096;
    if (expectedBytes > m_out.size())
        m_out.reserve(std::min(expectedBytes, cap));
}

void NativeRowset::text(std::size_t column, std::string_view text) {
    m_out += m_writer.attributeStart(column);
    appendXmlAttributeEscaped(m_out, text);
    m_out += '\'';
}

bool NativeRowset::xmlText(std::size_t column, std::string_view text) {
    m_out += m_writer.attributeStart(column);
    if (isPlainShortAscii(text))
        m_out += text;
    else if (!appendXmlAttributeEscapedIfXml(m_out, text))
        return false;
    m_out += '\'';
    return true;
}

bool NativeRowset::dateText(std::size_t column, std::string_view text) {
    // ASCII comes back from UTF-16 as it was; the parse then sees the same text.
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    const std::optional<double> date = parseOleDate(text);
    if (!date)
        return false;
    const std::size_t mark = m_out.size();
    m_out += m_writer.attributeStart(column);
    if (!rowset::formatValue(type(column), Variant::fromDate(*date), m_out)) {
        m_out.resize(mark);
        return false;
    }
    m_out += '\'';
    return true;
}

void NativeRowset::rewriteRow(const std::vector<QVariant> &values) {
    m_out.resize(m_rowStart);
    const std::vector<RsField> &fields = m_writer.fields();
    m_values.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        auto converted = sqlValueToVariant(values[i], fields[i].type);
        if (!converted)
            throwValueMismatch(m_method, fields[i], values[i]);
        m_values[i] = std::move(*converted);
    }
    m_writer.addRow(m_values.data(), m_values.size());
    checkBytes();
}

bool NativeRowset::fits(RsType type, std::int64_t value) {
    switch (type) {
        case RsType::BigInt:
            return true;
        case RsType::Integer:
            return value >= std::numeric_limits<std::int32_t>::min() &&
                   value <= std::numeric_limits<std::int32_t>::max();
        case RsType::SmallInt:
            return value >= std::numeric_limits<std::int16_t>::min() &&
                   value <= std::numeric_limits<std::int16_t>::max();
        default:
            return false;
    }
}
