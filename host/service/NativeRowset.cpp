#include "host/service/NativeRowset.h"

#include <limits>

#include "hostapi/core/XmlEscape.h"

NativeRowset::NativeRowset(const CatalogueMethod &method, std::vector<RsField> fields,
                           const ReplyLimits &limits, std::size_t expectedBytes)
    : m_method(method),
      m_limits(limits),
      m_writer(std::move(fields)),
      m_out(m_writer.buffer()),
      m_values(m_writer.fields().size()) {
    for (const RsField &f : m_writer.fields())
        m_types.push_back(f.type);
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
    if (!appendXmlAttributeEscapedIfXml(m_out, text))
        return false;
    m_out += '\'';
    return true;
}

void NativeRowset::rewriteRow(const std::vector<QVariant> &values) {
    m_out.resize(m_rowStart);
    const std::vector<RsField> &fields = m_writer.fields();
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
