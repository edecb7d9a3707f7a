#include "hostapi/core/BusinessRequest.h"

#include <pugixml.hpp>
#include <utility>
#include <vector>

#include "hostapi/core/BusinessRequestPaths.h"

#include "hostapi/core/XmlEscape.h"
#include "platform/data/ShownText.h"

namespace {

bool fail(std::string *reason, std::string text) {
    if (reason)
        *reason = std::move(text);
    return false;
}

// The code point of the character reference in `body` ("#65", "#x41"), 0 when it is none or
// names no character XML can carry (0 itself is one of those).
std::uint32_t characterReference(std::string_view body) {
    const bool hex = body.size() > 1 && body[1] == 'x';
    const std::size_t first = hex ? 2 : 1;
    if (body.size() <= first)
        return 0;
    std::uint32_t code = 0;
    for (std::size_t i = first; i < body.size(); ++i) {
        const char c = body[i];
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return 0;
        code = code * (hex ? 16 : 10) + digit;
        if (code > 0x10ffff)
            return 0;
    }
    return isXmlCharacter(code) ? code : 0;
}

// An attribute value as the parser left it (white space normalised, references kept), with its
// references resolved. The parser's own resolution writes a NUL for "&#0;", where the value then
// seems to end, and keeps unknown references as they stand: here both are refused, as is any
// character XML 1.0 cannot carry.
bool resolveValue(std::string_view name, std::string_view raw, std::string &value,
                  std::string *reason) {
    value.clear();
    value.reserve(raw.size());
    std::size_t i = 0;
    while (i < raw.size()) {
        const std::size_t amp = raw.find('&', i);
        value.append(raw.substr(i, amp == std::string_view::npos ? raw.npos : amp - i));
        if (amp == std::string_view::npos)
            break;
        const std::size_t semicolon = raw.find(';', amp + 1);
        const std::string_view body = semicolon == std::string_view::npos
                                          ? std::string_view()
                                          : raw.substr(amp + 1, semicolon - amp - 1);
        if (body == "amp") {
            value += '&';
        } else if (body == "lt") {
            value += '<';
        } else if (body == "gt") {
            value += '>';
        } else if (body == "quot") {
            value += '"';
        } else if (body == "apos") {
            value += '\'';
        } else if (!body.empty() && body[0] == '#') {
            const std::uint32_t code = characterReference(body);
            if (code == 0)
                return fail(reason,
                            formatText(shown::translate(
                                           "BusinessRequest",
                                           "请求参数 %1 的值含有 XML 无法表示的字符（“&%2;”）"),
                                       {name, body.substr(0, 12)}));
            appendUtf8(value, code);
        } else {
            return fail(reason,
                        formatText(shown::translate("BusinessRequest",
                                                    "请求参数 %1 的值含有无效的实体引用（“%2”）"),
                                   {name, raw.substr(amp, 12)}));
        }
        i = semicolon + 1;
    }
    const std::size_t bad = findNonXmlCharacter(value);
    if (bad != std::string_view::npos)
        return fail(reason, formatText(shown::translate(
                                           "BusinessRequest",
                                           "请求参数 %1 的值含有 XML 无法表示的字符（第 %2 字节）"),
                                       {name, std::to_string(bad + 1)}));
    return true;
}

// The attributes read in order: a repeated name and a value refused are found only after the
// whole text has been seen to be well-formed, as the parser sees it first.
bool takeAttributes(const std::vector<std::pair<std::string_view, std::string_view>> &raw,
                    BusinessRequest &request, std::string *reason) {
    std::string value;
    for (const auto &[name, rawValue] : raw) {
        if (request.find(name))
            return fail(reason, formatText(shown::translate("BusinessRequest", "请求参数重复：%1"),
                                           {name}));
        if (!resolveValue(name, rawValue, value, reason))
            return false;
        request.attributes.emplace(name, std::move(value));
    }
    return true;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

}  // namespace

namespace businessrequest {

Plain readPlain(std::string_view text, BusinessRequest &request, std::string *reason) {
    request.attributes.clear();
    constexpr std::string_view kOpen = "<Param";
    if (!text.starts_with(kOpen))
        return Plain::Other;
    std::vector<std::pair<std::string_view, std::string_view>> raw;
    std::size_t i = kOpen.size();
    const std::size_t n = text.size();
    while (true) {
        const std::size_t before = i;
        while (i < n && isBlank(text[i]))
            ++i;
        if (i + 1 < n && text[i] == '/' && text[i + 1] == '>')
            break;
        // An attribute needs a blank before it; anything else is the parser's to judge.
        if (i == before || i >= n || !isNameStart(text[i]))
            return Plain::Other;
        const std::size_t name = i;
        while (i < n && isNameChar(text[i]))
            ++i;
        if (i + 1 >= n || text[i] != '=' || (text[i + 1] != '"' && text[i + 1] != '\''))
            return Plain::Other;
        const std::string_view nameText = text.substr(name, i - name);
        const char quote = text[i + 1];
        const std::size_t value = i + 2;
        i = value;
        // Raw white space is normalised by the parser and '<' refused: both left to it.
        while (i < n && text[i] != quote) {
            const char c = text[i];
            if (c == '<' || c == '\t' || c == '\n' || c == '\r')
                return Plain::Other;
            ++i;
        }
        if (i >= n)
            return Plain::Other;
        raw.emplace_back(nameText, text.substr(value, i - value));
        ++i;
    }
    for (i += 2; i < n; ++i) {
        if (!isBlank(text[i]))
            return Plain::Other;
    }
    return takeAttributes(raw, request, reason) ? Plain::Read : Plain::Refused;
}

bool readParsed(std::string_view text, BusinessRequest &request, std::string *reason) {
    request.attributes.clear();
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(
        text.data(), text.size(), pugi::parse_default & ~pugi::parse_escapes, pugi::encoding_utf8);
    if (!parsed)
        return fail(reason, formatText(shown::translate("BusinessRequest",
                                                        "请求参数不是合法的XML（%1，位置 %2）"),
                                       {parsed.description(), std::to_string(parsed.offset)}));
    const pugi::xml_node root = doc.document_element();
    // The parser takes several top-level elements; a request has one.
    int elements = 0;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        elements += n.type() == pugi::node_element ? 1 : 0;
    if (elements > 1)
        return fail(reason, shown::translate("BusinessRequest", "请求参数只能有一个 Param 元素"));
    if (std::string_view(root.name()) != "Param")
        return fail(reason, shown::translate("BusinessRequest", "请求参数的根元素应为 Param"));
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            return fail(reason,
                        shown::translate("BusinessRequest", "请求参数的 Param 元素不应含有子元素"));
    }
    std::vector<std::pair<std::string_view, std::string_view>> raw;
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute())
        raw.emplace_back(a.name(), a.value());
    return takeAttributes(raw, request, reason);
}

}  // namespace businessrequest

bool readBusinessRequest(std::string_view text, BusinessRequest &request, std::string *reason) {
    request.text.assign(text);
    request.attributes.clear();
    // The parser would take a NUL for the end of the text and drop what follows.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        return fail(reason, formatText(shown::translate("BusinessRequest",
                                                        "请求参数含有 NUL 字符（第 %1 字节）"),
                                       {std::to_string(nul + 1)}));
    switch (businessrequest::readPlain(text, request, reason)) {
        case businessrequest::Plain::Read:
            return true;
        case businessrequest::Plain::Refused:
            return false;
        case businessrequest::Plain::Other:
            break;
    }
    return businessrequest::readParsed(text, request, reason);
}
