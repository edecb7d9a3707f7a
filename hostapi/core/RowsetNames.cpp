#include "hostapi/core/RowsetNames.h"

#include <cstdint>
#include <limits>

namespace rowset {
namespace {

std::string qualify(const std::string &prefix, const char *local) {
    return prefix.empty() ? std::string(local) : prefix + ":" + local;
}

}  // namespace

void NamespaceBindings::declare(std::string_view attribute, std::string_view value) {
    std::string prefix;
    if (attribute == "xmlns")
        prefix.clear();
    else if (attribute.substr(0, 6) == "xmlns:")
        prefix = std::string(attribute.substr(6));
    else
        return;
    for (Binding &b : m_bindings) {
        if (!b.found && b.uri == value) {
            b.prefix = prefix;
            b.found = true;
        }
    }
}

std::string NamespaceBindings::fault() const {
    for (const Binding &b : m_bindings) {
        if (!b.found)
            return "缺少命名空间声明 " + std::string(b.uri);
    }
    // Unprefixed attributes are in no namespace, so the default namespace cannot carry them.
    if (m_bindings[1].prefix.empty() || m_bindings[2].prefix.empty())
        return "命名空间 dt 与 rs 须使用前缀";
    return {};
}

Names NamespaceBindings::names() const {
    const std::string &s = m_bindings[0].prefix, &dt = m_bindings[1].prefix,
                      &rs = m_bindings[2].prefix, &z = m_bindings[3].prefix;
    return Names{qualify(s, "Schema"),   qualify(s, "ElementType"), qualify(s, "AttributeType"),
                 qualify(s, "datatype"), qualify(rs, "data"),       qualify(z, "row"),
                 qualify(dt, "type"),    qualify(rs, "number"),     qualify(rs, "name"),
                 qualify(rs, "hidden"),  qualify(rs, "scale"),      qualify(rs, "precision")};
}

bool isIntegerType(RsType type) {
    return type == RsType::Integer || type == RsType::SmallInt || type == RsType::BigInt;
}

bool readPlainInteger(std::string_view text, RsType type, Variant &out) {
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
    using I32 = std::numeric_limits<std::int32_t>;
    using I16 = std::numeric_limits<std::int16_t>;
    if ((type == RsType::Integer && (value < I32::min() || value > I32::max())) ||
        (type == RsType::SmallInt && (value < I16::min() || value > I16::max())))
        return false;
    out = Variant(value);
    return true;
}

}  // namespace rowset
