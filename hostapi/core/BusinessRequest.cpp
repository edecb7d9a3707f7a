#include "hostapi/core/BusinessRequest.h"

#include <pugixml.hpp>

namespace {

bool fail(std::string *reason, std::string text) {
    if (reason)
        *reason = std::move(text);
    return false;
}

}  // namespace

bool readBusinessRequest(std::string_view text, BusinessRequest &request, std::string *reason) {
    request.text.assign(text);
    request.attributes.clear();
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        return fail(reason, std::string("请求参数不是合法的XML（") + parsed.description() +
                                "，位置 " + std::to_string(parsed.offset) + "）");
    const pugi::xml_node root = doc.document_element();
    // The parser takes several top-level elements; a request has one.
    int elements = 0;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        elements += n.type() == pugi::node_element ? 1 : 0;
    if (elements > 1)
        return fail(reason, "请求参数只能有一个 Param 元素");
    if (std::string_view(root.name()) != "Param")
        return fail(reason, "请求参数的根元素应为 Param");
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            return fail(reason, "请求参数的 Param 元素不应含有子元素");
    }
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
        if (!request.attributes.emplace(a.name(), a.value()).second)
            return fail(reason, std::string("请求参数重复：") + a.name());
    }
    return true;
}
