/*
 * Turns the root's namespace declarations into the qualified names that tags and attributes are
 * compared with. All root attributes go through declare() first, and names() may follow only an
 * empty fault(), since an undeclared namespace has an empty prefix and would pass for the default
 * one.
 */
#include "hostapi/core/RowsetNames.h"
#include "platform/data/ShownText.h"

#include <cstdint>
#include <limits>

namespace rowset {
namespace {

// An empty prefix means the default namespace: "s" gives "s:Schema", "" gives "Schema".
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
    // The first prefix bound to a URI wins; a later one for the same URI is ignored, so names
    // spelled with it will not match.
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
            return formatText(shown::translate("RowsetReader", "缺少命名空间声明 %1"), {b.uri});
    }
    // Unprefixed attributes are in no namespace, so the default namespace cannot carry them.
    if (m_bindings[1].prefix.empty() || m_bindings[2].prefix.empty())
        return shown::translate("RowsetReader", "命名空间 dt 与 rs 须使用前缀");
    return {};
}

Names NamespaceBindings::names() const {
    // The indexes rely on the order of m_bindings' initialiser, as do those in fault().
    const std::string &s = m_bindings[0].prefix, &dt = m_bindings[1].prefix,
                      &rs = m_bindings[2].prefix, &z = m_bindings[3].prefix;
    return Names{qualify(s, "Schema"),   qualify(s, "ElementType"), qualify(s, "AttributeType"),
                 qualify(s, "datatype"), qualify(rs, "data"),       qualify(z, "row"),
                 qualify(dt, "type"),    qualify(rs, "number"),     qualify(rs, "name"),
                 qualify(rs, "hidden"),  qualify(rs, "scale"),      qualify(rs, "precision")};
}

}  // namespace rowset
